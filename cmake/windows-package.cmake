# The Windows zip, romkit-<version>-win64.zip: the five .exe at its top,
# the README and the examples beside them.  Its files are the install
# component "windows", the only one the zip takes, so that install rules
# made for other packages stay out of it.
set(kit_zip_component windows)
install(TARGETS recflat imgcast lanefork laneknit hushrm
        RUNTIME DESTINATION . COMPONENT ${kit_zip_component})
install(FILES README.md DESTINATION . COMPONENT ${kit_zip_component})
install(FILES examples/DEMO.MOT examples/DEMO.HEX examples/DEMO.BIN examples/DEMO.EVN examples/DEMO.ODD
              examples/road.bat examples/road.sh
        DESTINATION examples COMPONENT ${kit_zip_component})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME romkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME romkit-${PROJECT_VERSION}-win64)
set(CPACK_COMPONENTS_ALL ${kit_zip_component})
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# No symbols a user has a use for.
set(CPACK_STRIP_FILES ON)
include(CPack)
