# cmake -DBUILD=<build> -DPREFIX=<folder in the build tree> -DSOURCE=<local factory folder>
#       -P InstallCheck.cmake
# Installs the factory samples under PREFIX and checks that the installed folder matches the
# build-tree factory folder file for file.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component factory_samples
                        --prefix "${PREFIX}"
                RESULT_VARIABLE res OUTPUT_QUIET)
if(NOT res EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${res}")
endif()
set(dest "${PREFIX}/share/Vantrel/TessaronVX/samples")
file(GLOB want RELATIVE "${SOURCE}" "${SOURCE}/*.wav")
file(GLOB got RELATIVE "${dest}" "${dest}/*")
list(SORT want)
list(SORT got)
if(NOT want STREQUAL got OR want STREQUAL "")
    message(FATAL_ERROR "installed: ${got}\nexpected: ${want}")
endif()
foreach(f IN LISTS want)
    file(SHA256 "${SOURCE}/${f}" a)
    file(SHA256 "${dest}/${f}" b)
    if(NOT a STREQUAL b)
        message(FATAL_ERROR "${f} differs after installing")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
