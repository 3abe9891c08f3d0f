# Run by CTest before the tests (a directory's TEST_INCLUDE_FILES): lists the cases of one
# GoogleTest program and adds one CTest entry per test suite, each running that suite's cases in
# one process. A process per case cost more than the cases themselves under AddressSanitizer.
# Inputs: tvx_exe, tvx_prefix, tvx_timeout, tvx_environment (a ;-list), tvx_per_case (the slow
# programs keep one entry per case, so their cases spread across the cores).

if(NOT EXISTS "${tvx_exe}")
    add_test("${tvx_prefix}NOT_BUILT" "${tvx_exe}")
    return()
endif()
execute_process(COMMAND "${tvx_exe}" --gtest_list_tests
                OUTPUT_VARIABLE tvx_listing RESULT_VARIABLE tvx_rc ERROR_VARIABLE tvx_err
                TIMEOUT 120)
if(NOT tvx_rc EQUAL 0)
    # Reported as a failing entry rather than silently losing the program's tests.
    add_test("${tvx_prefix}LISTING_FAILED" "${tvx_exe}" --gtest_list_tests)
    return()
endif()

# A suite line has no indent and ends with '.', maybe followed by "  # TypeParam = ..."; a case
# line is indented, maybe followed by "  # GetParam() = ...".
string(REPLACE ";" "\\;" tvx_listing "${tvx_listing}")
string(REPLACE "\n" ";" tvx_lines "${tvx_listing}")
set(tvx_suite "")
set(tvx_names "")
foreach(tvx_line IN LISTS tvx_lines)
    string(REGEX REPLACE "  #.*$" "" tvx_line "${tvx_line}")
    if(tvx_line MATCHES "^([^ ].*)\\.$")
        set(tvx_suite "${CMAKE_MATCH_1}")
        if(NOT tvx_per_case)
            list(APPEND tvx_names "${tvx_suite}")
        endif()
    elseif(tvx_line MATCHES "^  +([^ ]+)$" AND tvx_per_case AND NOT tvx_suite STREQUAL "")
        list(APPEND tvx_names "${tvx_suite}.${CMAKE_MATCH_1}")
    endif()
endforeach()

foreach(tvx_name IN LISTS tvx_names)
    set(tvx_filter "${tvx_name}")
    if(NOT tvx_per_case)
        set(tvx_filter "${tvx_name}.*")
    endif()
    add_test("${tvx_prefix}${tvx_name}" "${tvx_exe}" "--gtest_filter=${tvx_filter}")
    set(tvx_labels "${tvx_label}")
    if(tvx_name MATCHES "Concurrency")
        set(tvx_labels concurrency)
    endif()
    set_tests_properties("${tvx_prefix}${tvx_name}" PROPERTIES
                         ENVIRONMENT "${tvx_environment}" TIMEOUT "${tvx_timeout}"
                         LABELS "${tvx_labels}")
endforeach()
