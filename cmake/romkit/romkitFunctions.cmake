# The kit's steps of a firmware build as custom commands:
#
#   romkit_image(OUTPUT <bin> {INPUT <hex> | TARGET <elf target>}
#                [START <addr>] [SIZE <n>] [FILL <xx>] [OVERLAP {ERROR|LAST}]
#                [CRC32 <addr>])
#   romkit_records(OUTPUT <hex|srec> [TARGETS <targets>...] [INPUTS <files>...]
#                  [SREC] [RECORD_SIZE <n>] [ENTRY <addr>] [OFFSET <addr>]
#                  [CROP <addr+n>] [EXCLUDE <addr+n>...] [FILL <xx>]
#                  [OVERLAP {ERROR|LAST}] [CRC32 <addr>])
#   romkit_lanes(INPUT <bin> OUTPUTS <lane>...)
#   romkit_knit(INPUTS <lane>... OUTPUT <bin>)
#
# Each adds one add_custom_command() whose OUTPUT is what the tool writes and
# whose DEPENDS are its inputs and the tool itself, so that a build runs it
# exactly when one of them changed.  No target is made: list the outputs in
# an add_custom_target() (with ALL to build them by default) or in a
# target's sources.  Relative names are taken as add_custom_command() takes
# them: an output in the current binary directory, an input there when it
# is the output of a custom command, else in the current source directory.
# A TARGET is an executable that the build links, converted to Intel HEX
# (<target>.hex in the current binary directory) with CMAKE_OBJCOPY;
# romkit_records takes one or both, TARGETS first, each in the order given.  The
# values are passed to the tools as written; the tools judge them.

include_guard(GLOBAL)

# Refuses what cmake_parse_arguments left over or found without a value.
macro(_romkit_parse function options one_value multi_value)
  cmake_parse_arguments(PARSE_ARGV 0 arg "${options}" "${one_value}" "${multi_value}")
  if(arg_UNPARSED_ARGUMENTS)
    list(GET arg_UNPARSED_ARGUMENTS 0 _romkit_bad)
    message(FATAL_ERROR "${function}() given unknown argument \"${_romkit_bad}\"")
  endif()
  if(arg_KEYWORDS_MISSING_VALUES)
    list(GET arg_KEYWORDS_MISSING_VALUES 0 _romkit_bad)
    message(FATAL_ERROR "${function}() given ${_romkit_bad} without a value")
  endif()
endmacro()

function(_romkit_require function)
  foreach(keyword ${ARGN})
    if(NOT DEFINED arg_${keyword})
      message(FATAL_ERROR "${function}() needs ${keyword}")
    endif()
  endforeach()
endfunction()

# One of the two source keywords, not both and not neither.
function(_romkit_one_source function files_keyword targets_keyword)
  if(DEFINED arg_${files_keyword} AND DEFINED arg_${targets_keyword})
    message(FATAL_ERROR "${function}() given both ${files_keyword} and ${targets_keyword}")
  endif()
  if(NOT DEFINED arg_${files_keyword} AND NOT DEFINED arg_${targets_keyword})
    message(FATAL_ERROR "${function}() needs ${files_keyword} or ${targets_keyword}")
  endif()
endfunction()

function(_romkit_overlap_option function value out_var)
  if(value STREQUAL "ERROR")
    set(${out_var} --overlap=error PARENT_SCOPE)
  elseif(value STREQUAL "LAST")
    set(${out_var} --overlap=last PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${function}() given OVERLAP \"${value}\": ERROR or LAST")
  endif()
endfunction()

# Two lanes are the tools' own default; --lanes only for another count.
function(_romkit_lane_option function keyword out_var)
  list(LENGTH ARGN count)
  if(count LESS 2 OR count GREATER 8)
    message(FATAL_ERROR "${function}() given ${count} ${keyword}: 2 to 8 lanes")
  endif()
  if(count EQUAL 2)
    set(${out_var} "" PARENT_SCOPE)
  else()
    set(${out_var} --lanes=${count} PARENT_SCOPE)
  endif()
endfunction()

function(_romkit_check_targets function keyword)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${function}() given ${keyword} \"${target}\", which is not a target")
    endif()
  endforeach()
  if(ARGN AND NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "${function}() given a TARGET, but CMAKE_OBJCOPY is not set "
                        "(enable a language in project() so that CMake finds objcopy)")
  endif()
endfunction()

# KEYWORD VALUE as --keyword=VALUE, RECORD_SIZE as --record-size.
function(_romkit_value_options out_var)
  set(options "")
  foreach(keyword ${ARGN})
    if(DEFINED arg_${keyword})
      string(TOLOWER ${keyword} name)
      string(REPLACE "_" "-" name ${name})
      list(APPEND options --${name}=${arg_${keyword}})
    endif()
  endforeach()
  set(${out_var} ${options} PARENT_SCOPE)
endfunction()

# The paths are absolute, so no tool takes one for a DOS option ("/" and
# another separator make a file name).
function(_romkit_output_paths out_var)
  set(paths "")
  foreach(path ${ARGN})
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
    list(APPEND paths ${path})
  endforeach()
  set(${out_var} ${paths} PARENT_SCOPE)
endfunction()

# A relative input that a custom command of this build writes is that
# output; any other is a file of the source tree.
function(_romkit_input_paths out_var)
  set(paths "")
  foreach(path ${ARGN})
    if(NOT IS_ABSOLUTE ${path})
      set(built ${CMAKE_CURRENT_BINARY_DIR}/${path})
      get_source_file_property(generated ${built} GENERATED)
      if(generated)
        set(path ${built})
      else()
        set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
      endif()
    endif()
    cmake_path(NORMAL_PATH path)
    list(APPEND paths ${path})
  endforeach()
  set(${out_var} ${paths} PARENT_SCOPE)
endfunction()

# Each target's Intel HEX, made once in a directory however many steps
# read it.
function(_romkit_target_hex out_var)
  set(hexes "")
  foreach(target ${ARGN})
    set(hex ${CMAKE_CURRENT_BINARY_DIR}/${target}.hex)
    get_property(made GLOBAL PROPERTY _romkit_hex_rule:${hex})
    if(NOT made)
      add_custom_command(OUTPUT ${hex}
        COMMAND ${CMAKE_OBJCOPY} -O ihex $<TARGET_FILE:${target}> ${hex}
        DEPENDS ${target}
        COMMENT "Converting ${target} to Intel HEX"
        VERBATIM)
      set_property(GLOBAL PROPERTY _romkit_hex_rule:${hex} TRUE)
    endif()
    list(APPEND hexes ${hex})
  endforeach()
  set(${out_var} ${hexes} PARENT_SCOPE)
endfunction()

function(_romkit_command tool outputs inputs)
  list(GET outputs 0 first)
  cmake_path(RELATIVE_PATH first BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE shown)
  add_custom_command(OUTPUT ${outputs}
    COMMAND romkit::${tool} ${ARGN}
    # The tool itself: a new kit makes the images again.
    DEPENDS ${inputs} $<TARGET_FILE:romkit::${tool}>
    COMMENT "Making ${shown} with ${tool}"
    VERBATIM)
endfunction()

function(romkit_image)
  _romkit_parse(romkit_image "" "OUTPUT;INPUT;TARGET;START;SIZE;FILL;OVERLAP;CRC32" "")
  _romkit_require(romkit_image OUTPUT)
  _romkit_one_source(romkit_image INPUT TARGET)
  _romkit_value_options(options START SIZE FILL CRC32)
  if(DEFINED arg_OVERLAP)
    _romkit_overlap_option(romkit_image ${arg_OVERLAP} overlap)
    list(APPEND options ${overlap})
  endif()
  _romkit_check_targets(romkit_image TARGET ${arg_TARGET})

  _romkit_output_paths(output ${arg_OUTPUT})
  if(DEFINED arg_TARGET)
    _romkit_target_hex(input ${arg_TARGET})
  else()
    _romkit_input_paths(input ${arg_INPUT})
  endif()
  _romkit_command(recflat ${output} ${input} ${input} ${output} ${options})
endfunction()

function(romkit_records)
  _romkit_parse(romkit_records "SREC"
    "OUTPUT;RECORD_SIZE;ENTRY;OFFSET;CROP;FILL;OVERLAP;CRC32" "INPUTS;TARGETS;EXCLUDE")
  _romkit_require(romkit_records OUTPUT)
  if(NOT DEFINED arg_INPUTS AND NOT DEFINED arg_TARGETS)
    message(FATAL_ERROR "romkit_records() needs INPUTS or TARGETS")
  endif()
  _romkit_value_options(options RECORD_SIZE ENTRY OFFSET CROP FILL CRC32)
  if(arg_SREC)
    list(PREPEND options --srec)
  endif()
  foreach(window ${arg_EXCLUDE})
    list(APPEND options --exclude=${window})
  endforeach()
  if(DEFINED arg_OVERLAP)
    _romkit_overlap_option(romkit_records ${arg_OVERLAP} overlap)
    list(APPEND options ${overlap})
  endif()
  _romkit_check_targets(romkit_records TARGETS ${arg_TARGETS})

  _romkit_output_paths(output ${arg_OUTPUT})
  _romkit_target_hex(from_targets ${arg_TARGETS})
  _romkit_input_paths(from_files ${arg_INPUTS})
  set(inputs ${from_targets} ${from_files})
  _romkit_command(recmerge ${output} "${inputs}" ${inputs} --output=${output} ${options})
endfunction()

function(romkit_lanes)
  _romkit_parse(romkit_lanes "" "INPUT" "OUTPUTS")
  _romkit_require(romkit_lanes INPUT OUTPUTS)
  _romkit_lane_option(romkit_lanes OUTPUTS lanes ${arg_OUTPUTS})

  _romkit_input_paths(input ${arg_INPUT})
  _romkit_output_paths(outputs ${arg_OUTPUTS})
  _romkit_command(lanefork "${outputs}" ${input} ${input} ${outputs} ${lanes})
endfunction()

function(romkit_knit)
  _romkit_parse(romkit_knit "" "OUTPUT" "INPUTS")
  _romkit_require(romkit_knit INPUTS OUTPUT)
  _romkit_lane_option(romkit_knit INPUTS lanes ${arg_INPUTS})

  _romkit_input_paths(inputs ${arg_INPUTS})
  _romkit_output_paths(output ${arg_OUTPUT})
  _romkit_command(laneknit ${output} "${inputs}" ${inputs} ${output} ${lanes})
endfunction()
