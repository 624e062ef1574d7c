# What `cmake --install` puts under the prefix for hosts: the public headers, the shared
# library with the two terminal-information libraries it loads, a CMake package
# (find_package(KvTraderApi) -> KvTraderApi::KvTraderApi) and a pkg-config file. The
# package and pkg-config files find the prefix from their own place, so a tree installed
# with `cmake --install <build> --prefix <dir>` works wherever it is moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The installed library finds the vendor libraries beside it at run time.
set_target_properties(KvTraderApi PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS KvTraderApi LinuxDataCollect HsFutuSystemInfo
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/kvi/KvTraderApi.h ${PROJECT_SOURCE_DIR}/kvi/KvError.h
              ${PROJECT_SOURCE_DIR}/kvi/KvEnums.h ${CMAKE_BINARY_DIR}/generated/kvi/KvStructs.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvi)

set(KV_PACKAGE_LIBRARY_FILE libKvTraderApi.so.${PROJECT_VERSION})
set(KV_PACKAGE_LIBRARY_SONAME libKvTraderApi.so.0)
# A sanitizer build of the library needs the sanitizer's runtime first in the host.
set(KV_PACKAGE_LINK_OPTIONS "")
if(KV_SANITIZE STREQUAL "address")
  set(KV_PACKAGE_LINK_OPTIONS -fsanitize=address,undefined)
elseif(KV_SANITIZE STREQUAL "thread")
  set(KV_PACKAGE_LINK_OPTIONS -fsanitize=thread)
endif()
string(REPLACE ";" " " KV_PACKAGE_LINK_OPTIONS_PC "${KV_PACKAGE_LINK_OPTIONS}")

set(KV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KvTraderApi)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KvTraderApiConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/KvTraderApiConfig.cmake
  INSTALL_DESTINATION ${KV_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KvTraderApiConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KvTraderApiConfig.cmake
              ${CMAKE_BINARY_DIR}/package/KvTraderApiConfigVersion.cmake
        DESTINATION ${KV_PACKAGE_DIR})

file(RELATIVE_PATH KV_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KV_PC_PREFIX_FROM_PCDIR "${KV_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/KvTraderApi.pc.in
  ${CMAKE_BINARY_DIR}/package/KvTraderApi.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/KvTraderApi.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
