# Installation: the shared library (with its soname links), the static library, the
# public header, pkg-config files and a CMake package whose targets kavor::kavor and
# kavor::kavor_static carry what a program must link with them.
include(CMakePackageConfigHelpers)

set(KAVOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kavor)

install(TARGETS kavor kavor_static EXPORT kavorTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/kavor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT kavorTargets NAMESPACE kavor:: DESTINATION ${KAVOR_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kavorConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/kavorConfig.cmake
                              INSTALL_DESTINATION ${KAVOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kavorConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kavorConfig.cmake ${CMAKE_BINARY_DIR}/kavorConfigVersion.cmake
        DESTINATION ${KAVOR_CMAKE_DIR})

# pkg-config: Clp is a pkg-config module of its own; the other libraries the library
# links (found as files above) become -l flags, with -L for a folder the linker does
# not search by itself.  The static library also needs the C++ runtime.
set(KAVOR_PC_LIBS)
foreach(lib ${KAVOR_SUITESPARSE_LIBS} ${LAPACK_LIBRARIES} ${BLAS_LIBRARIES} m)
  if(IS_ABSOLUTE "${lib}" AND lib MATCHES "/lib([^/]+)\\.(so|a)[.0-9]*$")
    get_filename_component(dir "${lib}" DIRECTORY)
    list(FIND CMAKE_C_IMPLICIT_LINK_DIRECTORIES "${dir}" known)
    if(known EQUAL -1)
      list(APPEND KAVOR_PC_LIBS "-L${dir}")
    endif()
    list(APPEND KAVOR_PC_LIBS "-l${CMAKE_MATCH_1}")
  elseif(lib MATCHES "^-")
    list(APPEND KAVOR_PC_LIBS "${lib}")
  else()
    list(APPEND KAVOR_PC_LIBS "-l${lib}")
  endif()
endforeach()
list(APPEND KAVOR_PC_LIBS -lstdc++)
list(REMOVE_DUPLICATES KAVOR_PC_LIBS)
list(JOIN KAVOR_PC_LIBS " " KAVOR_PC_LIBS)
# The prefix is taken from where the .pc file lies, so that an install into another
# prefix (cmake --install --prefix P) stays correct.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KAVOR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  string(REGEX REPLACE "[^/]+" ".." up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  set(KAVOR_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(KAVOR_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(KAVOR_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
foreach(pc kavor kavor_static)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
