# Run by ctest before the tests (each suite's generated include file sets the variables below):
# lists a test program's cases and gives ctest one test per GoogleTest suite, the cases of the
# suite run by one process of the program, and one test for each case named in slow_tests.cmake.
# A test program under the sanitizers takes about a tenth of a second to start, as long as most of
# its cases take to run, and a tree held about 2,000 cases.
#
# With QMD_CTEST_PER_CASE=1 in the environment, every case is a test of its own, named
# Suite.Case as GoogleTest names it (`QMD_CTEST_PER_CASE=1 ctest -R Suite.Case`); a suite's test is
# named after its layer and the suite (`ctest -R base/Base64`, or `ctest -R Base64`).
#
# Inputs: QMD_BATCH_PROGRAM (the test program), QMD_BATCH_TARGET (its target's name),
# QMD_BATCH_DIRECTORY (where its tests run), QMD_BATCH_PROPERTIES (the test properties every test
# of the program gets, as set_tests_properties takes them).

# At most this many cases to a process: a suite of many cases is split, so that its parts run side
# by side and none nears the timeout.
set(_most_cases 40)

if(NOT EXISTS "${QMD_BATCH_PROGRAM}")
  add_test("${QMD_BATCH_TARGET}_NOT_BUILT" "${QMD_BATCH_TARGET}_NOT_BUILT")
  return()
endif()
set(_per_case OFF)
if("$ENV{QMD_CTEST_PER_CASE}")
  set(_per_case ON)
endif()
set(_tests_file "${QMD_BATCH_DIRECTORY}/${QMD_BATCH_TARGET}_batches.cmake")
if(_per_case)
  set(_tests_file "${QMD_BATCH_DIRECTORY}/${QMD_BATCH_TARGET}_cases.cmake")
endif()
set(_slow_list "${CMAKE_CURRENT_LIST_DIR}/slow_tests.cmake")

if(NOT EXISTS "${_tests_file}" OR NOT "${_tests_file}" IS_NEWER_THAN "${QMD_BATCH_PROGRAM}" OR
   NOT "${_tests_file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}" OR NOT "${_tests_file}" IS_NEWER_THAN "${_slow_list}" OR
   NOT "${_tests_file}" IS_NEWER_THAN "${QMD_BATCH_INCLUDE_FILE}")
  include("${_slow_list}")
  set(_slow_names "")
  foreach(_slow IN LISTS QMD_SLOW_TESTS)
    string(REGEX REPLACE ":[0-9]+$" "" _name "${_slow}")
    list(APPEND _slow_names "${_name}")
  endforeach()

  execute_process(COMMAND "${QMD_BATCH_PROGRAM}" --gtest_list_tests WORKING_DIRECTORY "${QMD_BATCH_DIRECTORY}"
                  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${QMD_BATCH_PROGRAM} --gtest_list_tests failed (${_status}):\n${_listing}\n${_errors}")
  endif()
  # The comments after parameterised names (their parameters) may hold any character.
  string(REGEX REPLACE "  #[^\n]*" "" _listing "${_listing}")
  string(REPLACE ";" "" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")

  set(_out "")
  set(_properties "${QMD_BATCH_PROPERTIES} WORKING_DIRECTORY [==[${QMD_BATCH_DIRECTORY}]==]")
  # A case run alone is skipped when GoogleTest says so, as it is in a test of its own.
  set(_skip_alone [===[SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==]]===])
  # One test: its name, the cases its process runs (a ':'-joined filter), and _extra's properties.
  macro(_emit _test_name _filter)
    string(APPEND _out "add_test([==[${_test_name}]==] [==[${QMD_BATCH_PROGRAM}]==] [==[--gtest_filter=${_filter}]==]"
                       " --gtest_also_run_disabled_tests)\n"
                       "set_tests_properties([==[${_test_name}]==] PROPERTIES ${_properties} ${_extra})\n")
  endmacro()
  # Suites of two programs may share a name: a suite's test is named after its layer too.
  string(REGEX REPLACE "^qmd_(.*)_tests$" "\\1" _layer "${QMD_BATCH_TARGET}")
  set(_suite "")
  set(_batch "")
  set(_batch_size 0)
  set(_part 0)
  set(_split OFF)
  # The suite's cases gathered so far become one test; a suite split in parts numbers them.
  macro(_flush)
    if(_batch_size GREATER 0)
      set(_name "${_layer}/${_suite}")
      if(_split OR _part GREATER 0)
        math(EXPR _shown "${_part} + 1")
        set(_name "${_layer}/${_suite} (part ${_shown})")
      endif()
      set(_extra "")
      _emit("${_name}" "${_batch}")
      math(EXPR _part "${_part} + 1")
    endif()
    set(_batch "")
    set(_batch_size 0)
  endmacro()
  list(LENGTH _lines _line_count)
  set(_index 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      _flush()
      set(_suite "${CMAKE_MATCH_1}")
      set(_part 0)
      # The suite's cases, counted ahead, so that a split suite numbers its first part too.
      set(_cases 0)
      math(EXPR _next "${_index} + 1")
      while(_next LESS _line_count)
        list(GET _lines ${_next} _ahead)
        if(NOT _ahead MATCHES "^  [A-Za-z_]")
          break()
        endif()
        math(EXPR _cases "${_cases} + 1")
        math(EXPR _next "${_next} + 1")
      endwhile()
      set(_split OFF)
      if(_cases GREATER _most_cases)
        set(_split ON)
      endif()
    elseif(_line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)$" AND NOT _suite STREQUAL "")
      set(_case "${_suite}.${CMAKE_MATCH_1}")
      list(FIND _slow_names "${_case}" _slow_at)
      if(_per_case OR NOT _slow_at EQUAL -1)
        set(_cost "")
        if(NOT _slow_at EQUAL -1)
          list(GET QMD_SLOW_TESTS ${_slow_at} _slow)
          string(REGEX REPLACE "^.*:" "" _seconds "${_slow}")
          set(_cost "COST ${_seconds}")
        endif()
        set(_extra "${_skip_alone} ${_cost}")
        _emit("${_case}" "${_case}")
      else()
        if(_batch_size EQUAL _most_cases)
          _flush()
        endif()
        if(_batch_size GREATER 0)
          string(APPEND _batch ":")
        endif()
        string(APPEND _batch "${_case}")
        math(EXPR _batch_size "${_batch_size} + 1")
      endif()
    endif()
    math(EXPR _index "${_index} + 1")
  endforeach()
  _flush()
  file(WRITE "${_tests_file}" "${_out}")
endif()
include("${_tests_file}")
