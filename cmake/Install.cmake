# What `cmake --install` puts into a prefix: libTAV.so with the platform stand-ins it links, the
# headers a host includes (under include/tav/, same paths as under src/), the CMake package
# (find_package(TAV) gives TAV::TAV) and tav.pc.
include(CMakePackageConfigHelpers)

# Headers of the implementation alone: SQL texts, blob-search templates, wire readers, the test
# hook of the update pause, the adapter macros with the bindings' row lists, and the class map. Every other header under src/ is the host's.
set(TAV_INTERNAL_HEADERS
  commons/GoogleSafebrowsingApi/GoogleDBSql.h
  commons/GoogleSafebrowsingApi/LazyKeyBlobs.h
  commons/GoogleSafebrowsingApi/WireReaders.h
  commons/GoogleSafebrowsingApi/UpdatePause.h
  libtav/webkit-related/WKAdapters.h
  libtav/webkit-related/RowRegistration.h
  libtav/webkit-related/ClassTable.h)
file(GLOB_RECURSE TAV_ROW_HEADERS RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*Rows.h)
list(APPEND TAV_INTERNAL_HEADERS ${TAV_ROW_HEADERS})

file(GLOB_RECURSE TAV_HEADERS RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
list(REMOVE_ITEM TAV_HEADERS ${TAV_INTERNAL_HEADERS})
foreach(header ${TAV_HEADERS})
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES src/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tav/${dir})
endforeach()
# The platform's C names, as the stand-ins declare them (a device's platform brings its own).
install(FILES platform/nux/NUXInterface.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tav)
install(DIRECTORY platform/webkit2/include/WebKit2 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tav)

install(TARGETS TAV NUXInterface WebKit2Standin EXPORT TAVTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT TAVTargets NAMESPACE TAV:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/TAV)
configure_package_config_file(cmake/TAVConfig.cmake.in ${CMAKE_BINARY_DIR}/TAVConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/TAV)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/TAVConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/TAVConfig.cmake ${CMAKE_BINARY_DIR}/TAVConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/TAV)

list(TRANSFORM TAV_LUABIND_DEFINITIONS PREPEND "-D" OUTPUT_VARIABLE TAV_PC_DEFINITIONS)
list(JOIN TAV_PC_DEFINITIONS " " TAV_PC_DEFINITIONS)
# The .pc file finds its prefix from where it lies, so an install moved elsewhere still works.
file(RELATIVE_PATH TAV_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" TAV_PC_TO_PREFIX "${TAV_PC_TO_PREFIX}")
configure_file(cmake/tav.pc.in ${CMAKE_BINARY_DIR}/tav.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tav.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
