# cmake -P: configures commands/ in BINARY with the functions module
# FUNCTIONS and compares every command of its images with expected.txt.
set(source ${CMAKE_CURRENT_LIST_DIR}/commands)
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${BINARY} -G Ninja
                        -DCMAKE_MAKE_PROGRAM=${NINJA} -DROMKIT_FUNCTIONS=${FUNCTIONS}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${source} failed:\n${log}")
endif()
execute_process(COMMAND ${NINJA} -C ${BINARY} -t commands images
                OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja -t commands failed")
endif()
file(STRINGS ${BINARY}/CMakeCache.txt objcopy REGEX "^CMAKE_OBJCOPY:")
string(REGEX REPLACE "^[^=]*=" "" objcopy "${objcopy}")

# The compile and link lines are CMake's; the custom commands, each run in
# the binary directory, are the functions'.
string(REPLACE "\n" ";" commands "${commands}")
set(got "")
foreach(command ${commands})
  if(command MATCHES "^cd [^ ]+ && (.*)$")
    string(REPLACE "${BINARY}" "<BIN>" line "${CMAKE_MATCH_1}")
    string(REPLACE "${source}" "<SRC>" line "${line}")
    string(REPLACE "${objcopy}" "<OBJCOPY>" line "${line}")
    string(APPEND got "${line}\n")
  endif()
endforeach()
file(READ ${source}/expected.txt want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the commands:\n${got}\nwanted:\n${want}")
endif()
