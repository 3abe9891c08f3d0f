# cmake -DOUT= -DPRIVBOOT= -DINSTALLER= -DMADE= -DSCRIPT= -DHELPER= -DPLUGIN= -DSAMPLES= -P AssembleBundle.cmake
# Lays out the installer bundle under OUT (see CMakeLists.txt). Each place mirrors its source:
# file(COPY) skips files whose time stamp has not changed, and files the source no longer has are
# removed.
cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS OUT PRIVBOOT INSTALLER MADE SCRIPT HELPER PLUGIN SAMPLES)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "AssembleBundle: ${var} is not given")
    endif()
endforeach()

# Removes the files of dst (relative paths in have) that want does not list.
function(remove_unlisted dst have want)
    foreach(f IN LISTS have)
        if(NOT f IN_LIST want)
            file(REMOVE "${dst}/${f}")
        endif()
    endforeach()
endfunction()

# Makes dst hold exactly the files of src (recursively).
function(mirror_folder src dst)
    file(MAKE_DIRECTORY "${dst}")
    file(GLOB_RECURSE have RELATIVE "${dst}" LIST_DIRECTORIES false "${dst}/*")
    file(GLOB_RECURSE want RELATIVE "${src}" LIST_DIRECTORIES false "${src}/*")
    remove_unlisted("${dst}" "${have}" "${want}")
    if(want)
        file(COPY "${src}/" DESTINATION "${dst}")
    endif()
endfunction()

# Makes dst hold exactly the given files at its top level; its sub-folders are left alone.
function(mirror_files dst)
    file(MAKE_DIRECTORY "${dst}")
    set(want "")
    foreach(f IN LISTS ARGN)
        get_filename_component(name "${f}" NAME)
        list(APPEND want "${name}")
    endforeach()
    file(GLOB have RELATIVE "${dst}" LIST_DIRECTORIES false "${dst}/*")
    remove_unlisted("${dst}" "${have}" "${want}")
    if(ARGN)
        file(COPY ${ARGN} DESTINATION "${dst}")
    endif()
endfunction()

foreach(src IN ITEMS "${PRIVBOOT}" "${INSTALLER}" "${SCRIPT}" "${HELPER}" "${MADE}" "${PLUGIN}" "${SAMPLES}")
    if(NOT EXISTS "${src}")
        message(FATAL_ERROR "AssembleBundle: ${src} is missing")
    endif()
endforeach()

set(boot "${OUT}/privboot.app/Contents")
set(app "${boot}/Resources/installer.app/Contents")
mirror_files("${boot}/Linux-x86_64" "${PRIVBOOT}")
mirror_files("${app}/Linux-x86_64" "${INSTALLER}")
file(GLOB made LIST_DIRECTORIES false "${MADE}/*")
mirror_files("${app}/Resources" ${made} "${SCRIPT}" "${HELPER}")
mirror_folder("${PLUGIN}" "${app}/Resources/TessaronVX.bundle")
mirror_folder("${SAMPLES}" "${app}/Resources/samples")
