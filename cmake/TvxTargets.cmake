# Build flags and helpers shared by every target. Flags travel as INTERFACE targets so that no
# target edits CMAKE_CXX_FLAGS.

# Fast-math flags break the results that must be bit-exact. The -fno-fast-math below undoes them
# when compiling, but GCC's driver still links its flush-to-zero start-up code (crtfastmath.o)
# when any of them is on the link line, and that would switch flush-to-zero on for the whole host
# process that loads the plug-in. So they are refused wherever the user sets flags.
string(TOUPPER "${CMAKE_BUILD_TYPE}" tvx_build_type)
foreach(var IN ITEMS CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS
                     CMAKE_MODULE_LINKER_FLAGS TVX_PRODUCT_FLAGS TVX_TEST_CODE_FLAGS)
    foreach(name IN ITEMS ${var} ${var}_${tvx_build_type})
        if(" ${${name}} " MATCHES " (-Ofast|-ffast-math|-funsafe-math-optimizations) ")
            message(FATAL_ERROR "${name} holds ${CMAKE_MATCH_1}: Tessaron VX needs IEEE float "
                    "behaviour (bit-exact results, denormals kept), and a fast-math flag on the link "
                    "line would switch flush-to-zero on for the whole host process. Remove it.")
        endif()
    endforeach()
endforeach()

add_library(tvx_flags INTERFACE)
# Several results are bit-exact in single precision: plain SSE2 math, no contraction, nothing
# that lets the compiler reassociate or flush denormals. These follow CMAKE_CXX_FLAGS and the
# build type's flags, so they hold in every build type; the optimisation level is the build
# type's (CMAKE_BUILD_TYPE, Release by default).
target_compile_options(tvx_flags INTERFACE
    -msse2 -mfpmath=sse -ffp-contract=off -fno-fast-math -fno-finite-math-only)
# -ffast-math on the link line would add start-up code that flushes denormals in the whole
# process.
target_link_options(tvx_flags INTERFACE -fno-fast-math)
# GCC 12 at -O2 turns some virtual calls made through a virtual base into "unreachable" when it
# devirtualizes (tests/build/DevirtCanaryTest.cpp holds the shape). Virtual bases are used
# throughout, so GCC builds go without devirtualization.
target_compile_options(tvx_flags INTERFACE $<$<CXX_COMPILER_ID:GNU>:-fno-devirtualize>)
# The test programs' code is templates and inline code that GCC mostly compiles unoptimised; it
# spent a tenth of that time collecting garbage that it hardly freed. Collecting only past 1 GB of
# heap leaves the objects byte for byte the same.
target_compile_options(tvx_flags INTERFACE
    "$<$<AND:$<COMPILE_LANG_AND_ID:CXX,GNU>,$<BOOL:$<TARGET_PROPERTY:TVX_TEST_PROGRAM>>>:--param=ggc-min-heapsize=1048576>")

# TVX_TEST_CODE_FLAGS: flags for the test programs' own code only (scripts/test's Release and -O2
# trees try the optimiser on the product's code and compile the tests at -O1 and -O0). A target
# with TVX_OWN_OPT_LEVEL set keeps the level it asks for.
set(TVX_TEST_CODE_FLAGS "" CACHE STRING "Extra flags for the test programs' own code")
if(TVX_TEST_CODE_FLAGS)
    separate_arguments(tvx_test_code_flags UNIX_COMMAND "${TVX_TEST_CODE_FLAGS}")
    target_compile_options(tvx_flags INTERFACE
        "$<$<AND:$<BOOL:$<TARGET_PROPERTY:TVX_TEST_PROGRAM>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:TVX_OWN_OPT_LEVEL>>>>:${tvx_test_code_flags}>")
endif()

# TVX_PRODUCT_FLAGS: flags for everything but the test programs' own code. scripts/test's two gcc
# trees (Release and -O2) empty the build type's flags and set their levels here, so the tests'
# code compiles with one command in both and the second tree takes it from the compiler cache.
set(TVX_PRODUCT_FLAGS "" CACHE STRING "Extra flags for the product's code (not the tests' own)")
if(TVX_PRODUCT_FLAGS)
    separate_arguments(tvx_product_flags UNIX_COMMAND "${TVX_PRODUCT_FLAGS}")
    # For every target of the project, those without the shared flags included.
    add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TVX_TEST_PROGRAM>>>:${tvx_product_flags}>")
endif()

# TVX_LINKER: the linker that -fuse-ld= names (scripts/test uses lld, which links the big test
# programs in a third of GNU ld's time); empty keeps the compiler's own.
set(TVX_LINKER "" CACHE STRING "Linker for every program and shared object (-fuse-ld=), e.g. lld")
if(TVX_LINKER)
    add_link_options(-fuse-ld=${TVX_LINKER})
endif()

add_library(tvx_warnings INTERFACE)
target_compile_options(tvx_warnings INTERFACE -Wall -Wextra)

add_library(tvx_sanitize INTERFACE)
# In the AddressSanitizer tree the test programs' own code compiles at -O0: a third of the time of
# -O1, every access still instrumented. The libraries under test keep the build type's level.
if(TVX_FUZZ OR TVX_SANITIZE STREQUAL "address")
    target_compile_options(tvx_sanitize INTERFACE $<$<BOOL:$<TARGET_PROPERTY:TVX_TEST_PROGRAM>>:-O0>)
endif()
if(TVX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TVX_FUZZ needs clang (CXX=clang++)")
    endif()
    # Libraries get coverage instrumentation; only the fuzz programs link libFuzzer's main. Test
    # programs (TVX_TEST_PROGRAM set) are no fuzzer's input: without it they compile in three
    # quarters of the time and run faster. Neither is the signal processing: a library with
    # TVX_NO_COVERAGE set goes without, and cmake/FuzzCoverageIgnore.txt names the functions left
    # out elsewhere (instrumented, they ran the tree's rendering tests two to four times slower).
    target_compile_options(tvx_sanitize INTERFACE
        "$<$<NOT:$<OR:$<BOOL:$<TARGET_PROPERTY:TVX_TEST_PROGRAM>>,$<BOOL:$<TARGET_PROPERTY:TVX_NO_COVERAGE>>>>:-fsanitize=fuzzer-no-link;-fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/cmake/FuzzCoverageIgnore.txt>"
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(tvx_sanitize INTERFACE -fsanitize=address,undefined)
elseif(TVX_SANITIZE STREQUAL "address")
    target_compile_options(tvx_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(tvx_sanitize INTERFACE -fsanitize=address,undefined)
elseif(TVX_SANITIZE STREQUAL "thread")
    target_compile_options(tvx_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(tvx_sanitize INTERFACE -fsanitize=thread)
elseif(NOT TVX_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TVX_SANITIZE must be empty, address or thread (got '${TVX_SANITIZE}')")
endif()

add_library(tvx_common INTERFACE)
target_link_libraries(tvx_common INTERFACE tvx_flags tvx_warnings tvx_sanitize)

# tvx_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library tvx_<name> with the alias tvx::<name>; its headers are included from lib/
# as "<name>/sub/Class.h".
function(tvx_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES "${PROJECT_SOURCE_DIR}/cmake/Empty.cpp")   # library still waiting for code
    endif()
    add_library(tvx_${name} STATIC ${ARG_SOURCES})
    add_library(tvx::${name} ALIAS tvx_${name})
    target_include_directories(tvx_${name} PUBLIC "${PROJECT_SOURCE_DIR}/lib")
    target_link_libraries(tvx_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE tvx_common ${ARG_PRIVATE_LIBS})
    target_link_libraries(tvx_${name} INTERFACE tvx_sanitize)
endfunction()
