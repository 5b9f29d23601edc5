# Installs the built library into a fresh prefix and builds a user's program (the C
# example that the README shows) against it as a user would: through pkg-config
# (shared and static library) and through the CMake package (kavor::kavor and
# kavor::kavor_static); each program must run and print the known optimum.
#   BUILD_DIR    the library's build tree (installed as it stands, nothing is rebuilt)
#   SOURCE_DIR   the project root
#   WORK         a folder for the prefix and the programs (emptied first)
#   CC           the C compiler
#   FLAGS        extra compile and link flags (the sanitizers' in a sanitizer build)
set(prefix ${WORK}/prefix)
set(example ${SOURCE_DIR}/examples/lp_arrays.c)
set(want "objective 11 at x = 3, y = 1\n")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_optimum program)
  run("${program}" ${program})
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "${program} printed '${out}', not '${want}'")
  endif()
endfunction()

# The README shows the program as it stands.
file(READ ${example} code)
file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "```c\n${code}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${example} as it stands")
endif()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# pkg-config finds the files through the prefix's pkgconfig folder.
file(GLOB_RECURSE pcfiles ${prefix}/*/kavor.pc)
list(LENGTH pcfiles count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one kavor.pc below ${prefix}, found '${pcfiles}'")
endif()
get_filename_component(pcdir ${pcfiles} DIRECTORY)
set(pkgconfig ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcdir} pkg-config)
run("pkg-config libdir" ${pkgconfig} --variable=libdir kavor)
string(STRIP "${out}" libdir)
get_filename_component(libdir ${libdir} REALPATH)

# The installed files: the header, the shared library with its soname links, the
# static library and the CMake package.
file(READ ${SOURCE_DIR}/CMakeLists.txt top)
string(REGEX MATCH "project\\(kavor VERSION ([0-9]+)\\.([0-9]+\\.[0-9]+)" _ "${top}")
set(major ${CMAKE_MATCH_1})
set(version ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
foreach(f include/kavor.h)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "${prefix}/${f} is not installed")
  endif()
endforeach()
foreach(f libkavor.so.${version} libkavor_static.a cmake/kavor/kavorConfig.cmake
          cmake/kavor/kavorConfigVersion.cmake cmake/kavor/kavorTargets.cmake)
  if(NOT EXISTS ${libdir}/${f})
    message(FATAL_ERROR "${libdir}/${f} is not installed")
  endif()
endforeach()
foreach(link libkavor.so libkavor.so.${major})
  if(NOT IS_SYMLINK ${libdir}/${link})
    message(FATAL_ERROR "${libdir}/${link} is not a link to the library")
  endif()
endforeach()

# pkg-config, shared library: the program finds it at run time through its run path.
run("pkg-config kavor" ${pkgconfig} --cflags --libs kavor)
separate_arguments(pc UNIX_COMMAND "${out}")
run("cc (pkg-config, shared)" ${CC} ${flags} ${example} ${pc} -Wl,-rpath,${libdir}
    -o ${WORK}/pc_shared)
expect_optimum(${WORK}/pc_shared)

# pkg-config, static library: kavor_static.pc names every library it needs.
run("pkg-config kavor_static" ${pkgconfig} --cflags --libs kavor_static)
separate_arguments(pc UNIX_COMMAND "${out}")
run("cc (pkg-config, static)" ${CC} ${flags} ${example} ${pc} -o ${WORK}/pc_static)
expect_optimum(${WORK}/pc_static)
run("pkg-config --static kavor" ${pkgconfig} --static --libs kavor)
if(NOT out MATCHES "-lkavor .*-lstdc\\+\\+" OR NOT out MATCHES "-lClp")
  message(FATAL_ERROR "pkg-config --static --libs kavor lacks the private libraries: ${out}")
endif()

# The CMake package, with a C-only project.
run("cmake (find_package)" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install -B ${WORK}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${CC} -DEXAMPLE=${example}
    "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("cmake --build (find_package)" ${CMAKE_COMMAND} --build ${WORK}/consumer)
expect_optimum(${WORK}/consumer/lp_arrays_shared)
expect_optimum(${WORK}/consumer/lp_arrays_static)
