# The kit built for Windows: each tool one static .exe with no DLL beside it
# but the system's (the windows preset's KIT_LINK=static), the tests and
# their helpers too, as no MinGW runtime DLL is installed where they run;
# and, when cross-compiled, the tests run under wine64 through
# cmake/wine-run.sh.
add_link_options(-static)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KIT_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(KIT_WINE64 NAMES wine64)
  if(KIT_WINE64)
    # The wrapper keeps one fresh prefix for the build tree's test run.
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${KIT_WINE64} ${CMAKE_BINARY_DIR}/wine)
  else()
    message(WARNING "wine64 not found: the Windows tests cannot run here (apt-get install wine64)")
  endif()
endif()
