# The kit as a CMake package: find_package(romkit 1.0) finds
# lib/cmake/romkit/ under the install prefix (or /usr, from the Debian
# package).  Only executables are in it, so a firmware build for another
# processor (CMAKE_SIZEOF_VOID_P 4) takes it too: ARCH_INDEPENDENT.
include(CMakePackageConfigHelpers)
list(JOIN kit_tools " " kit_tool_names)
set(kit_cmake_dir lib/cmake/romkit)
configure_package_config_file(cmake/romkit/romkitConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/romkitConfig.cmake
  INSTALL_DESTINATION ${kit_cmake_dir}
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/romkitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/romkitConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/romkitConfigVersion.cmake
              cmake/romkit/romkitFunctions.cmake
        DESTINATION ${kit_cmake_dir})
