# The Windows zip, romkit-<version>-win64.zip: the six .exe at its top,
# the README and the licence beside them, and the examples below.  These
# are the Windows build's only install rules (the POSIX layout is the
# POSIX install's), so the zip holds each file once; .ci/windows checks its
# list of entries.
install(TARGETS recflat imgcast lanefork laneknit hushrm recmerge RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
install(FILES examples/DEMO.MOT examples/DEMO.HEX examples/DEMO.BIN examples/DEMO.EVN examples/DEMO.ODD
              examples/road.bat examples/road.sh examples/Makefile
        DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME romkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME romkit-${PROJECT_VERSION}-win64)
# No symbols a user has a use for.
set(CPACK_STRIP_FILES ON)
include(CPack)
