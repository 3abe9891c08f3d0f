# Run by CTest before the tests (a directory's TEST_INCLUDE_FILES): lists the cases of one
# GoogleTest program and adds CTest entries of up to tvx_batch test suites each (default 6), each
# entry running its suites' cases in one process. A process start costs nearly a second under
# AddressSanitizer (its leak check at the exit included), more than most suites' cases. Suites
# whose name contains "Concurrency" share entries only among themselves: the ThreadSanitizer tree
# selects them by their label.
# Inputs: tvx_exe, tvx_prefix, tvx_timeout, tvx_environment (a ;-list), tvx_per_case (the slow
# programs keep one entry per case, so their cases spread across the cores; but the cases of a
# parameterised suite that share a parameter share one entry: a bank's renders, made once per
# bank and process, serve several of them, and a process start costs more than many short cases),
# tvx_batch (optional: suites per entry), tvx_one_at_a_time (optional: the program's entries never
# run at once, and start first where CTest knows no times).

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

# Whole suites in batches of consecutive suites, named "<first>..<last>"; the concurrency suites
# batch among themselves, so that a batch's name tells its label. The slow programs' entries stay
# as they are.
macro(tvx_close_batch kind)
    if(tvx_${kind}_count EQUAL 1)
        list(APPEND tvx_batch_names "${tvx_${kind}_first}")
    elseif(tvx_${kind}_count GREATER 1)
        list(APPEND tvx_batch_names "${tvx_${kind}_first}..${tvx_${kind}_last}")
    endif()
    if(tvx_${kind}_count GREATER 0)
        list(APPEND tvx_batch_filters "${tvx_${kind}_filter}")
    endif()
    set(tvx_${kind}_count 0)
endmacro()
if(NOT tvx_per_case)
    if(NOT tvx_batch)
        set(tvx_batch 6)
    endif()
    set(tvx_batch_names "")
    set(tvx_batch_filters "")
    set(tvx_plain_count 0)
    set(tvx_conc_count 0)
    foreach(tvx_name tvx_filter IN ZIP_LISTS tvx_names tvx_filters)
        if(tvx_name MATCHES "Concurrency")
            set(tvx_kind conc)
        else()
            set(tvx_kind plain)
        endif()
        if(tvx_${tvx_kind}_count EQUAL 0)
            set(tvx_${tvx_kind}_first "${tvx_name}")
            set(tvx_${tvx_kind}_filter "${tvx_filter}")
        else()
            string(APPEND tvx_${tvx_kind}_filter ":${tvx_filter}")
        endif()
        set(tvx_${tvx_kind}_last "${tvx_name}")
        math(EXPR tvx_${tvx_kind}_count "${tvx_${tvx_kind}_count} + 1")
        if(tvx_${tvx_kind}_count EQUAL tvx_batch)
            tvx_close_batch(${tvx_kind})
        endif()
    endforeach()
    tvx_close_batch(plain)
    tvx_close_batch(conc)
    set(tvx_names "${tvx_batch_names}")
    set(tvx_filters "${tvx_batch_filters}")
endif()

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
    if(tvx_one_at_a_time)
        # Entries that run one after another start before the other slow ones: started last, their
        # chain would run on one core alone.
        set_tests_properties("${tvx_prefix}${tvx_name}" PROPERTIES RESOURCE_LOCK "${tvx_prefix}"
                             COST 2000)
    endif()
endforeach()
