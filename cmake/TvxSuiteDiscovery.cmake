# Run by CTest before the tests (a directory's TEST_INCLUDE_FILES): lists the cases of one
# GoogleTest program and adds one CTest entry per test suite, each running that suite's cases in
# one process. A process per case cost more than the cases themselves under AddressSanitizer.
# Inputs: tvx_exe, tvx_prefix, tvx_timeout, tvx_environment (a ;-list), tvx_per_case (the slow
# programs keep one entry per case, so their cases spread across the cores; but the cases of a
# parameterised suite that share a parameter share one entry: a bank's renders, made once per
# bank and process, serve several of them, and a process start costs more than many short cases).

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
set(tvx_cases "")
set(tvx_seen "")
set(tvx_shared "")
foreach(tvx_line IN LISTS tvx_lines)
    string(REGEX REPLACE "  #.*$" "" tvx_line "${tvx_line}")
    if(tvx_line MATCHES "^([^ ].*)\\.$")
        set(tvx_suite "${CMAKE_MATCH_1}")
        if(NOT tvx_per_case)
            list(APPEND tvx_cases "${tvx_suite}.*")
        endif()
    elseif(tvx_line MATCHES "^  +([^ ]+)$" AND tvx_per_case AND NOT tvx_suite STREQUAL "")
        list(APPEND tvx_cases "${tvx_suite}.${CMAKE_MATCH_1}")
        # A parameterised case reads "<name>/<parameter>".
        if(CMAKE_MATCH_1 MATCHES "^[^/]+/(.+)$")
            set(tvx_group "${tvx_suite}.*/${CMAKE_MATCH_1}")
            # CTest reads this file with the old policies: no IN_LIST.
            list(FIND tvx_seen "${tvx_group}" tvx_at)
            if(tvx_at LESS 0)
                list(APPEND tvx_seen "${tvx_group}")
            else()
                list(FIND tvx_shared "${tvx_group}" tvx_at)
                if(tvx_at LESS 0)
                    list(APPEND tvx_shared "${tvx_group}")
                endif()
            endif()
        endif()
    endif()
endforeach()

# Entry names: "<suite>" for a whole suite, "<suite>.<case>", "<suite>/<parameter>" for a group.
set(tvx_names "")
set(tvx_filters "")
foreach(tvx_filter IN LISTS tvx_cases)
    set(tvx_name "${tvx_filter}")
    if(tvx_filter MATCHES "^([^.]+)\\.\\*$")
        set(tvx_name "${CMAKE_MATCH_1}")
    elseif(tvx_filter MATCHES "^([^.]+)\\.[^/]+/(.+)$")
        set(tvx_group "${CMAKE_MATCH_1}.*/${CMAKE_MATCH_2}")
        set(tvx_group_name "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
        list(FIND tvx_shared "${tvx_group}" tvx_at)
        if(tvx_at GREATER_EQUAL 0)
            list(FIND tvx_names "${tvx_group_name}" tvx_at)
            if(tvx_at GREATER_EQUAL 0)
                continue()
            endif()
            set(tvx_name "${tvx_group_name}")
            set(tvx_filter "${tvx_group}")
        endif()
    endif()
    list(APPEND tvx_names "${tvx_name}")
    list(APPEND tvx_filters "${tvx_filter}")
endforeach()

foreach(tvx_name tvx_filter IN ZIP_LISTS tvx_names tvx_filters)
    add_test("${tvx_prefix}${tvx_name}" "${tvx_exe}" "--gtest_filter=${tvx_filter}")
    set(tvx_labels "${tvx_label}")
    if(tvx_name MATCHES "Concurrency")
        set(tvx_labels concurrency)
    endif()
    set_tests_properties("${tvx_prefix}${tvx_name}" PROPERTIES
                         ENVIRONMENT "${tvx_environment}" TIMEOUT "${tvx_timeout}"
                         LABELS "${tvx_labels}")
    if(tvx_per_case)
        # Where CTest knows no times yet, the slow programs start first: one of them started last
        # would run on while the other cores stand idle.
        set_tests_properties("${tvx_prefix}${tvx_name}" PROPERTIES COST 1000)
    endif()
endforeach()
