# Run by CTest (through a test folder's TEST_INCLUDE_FILES): gives each test suite of a test
# program one CTest entry that runs the whole suite in one process. A process per test cost more
# than half of the test run in starting programs, loading Qt and making the per-test folders'
# parents again. The suites named in RZ_SUITE_OWN_PROCESS get one entry per test: their tests
# kill forks of themselves, which is only safe in a process that has started no threads yet.
# The list is made again whenever the program is newer than it.
#
# Set by the including file: RZ_SUITE_EXE, RZ_SUITE_LIST, RZ_SUITE_DIR, RZ_SUITE_ENV,
# RZ_SUITE_OWN_PROCESS, RZ_SUITE_XCB (also an "@xcb" entry of each, run by RZ_SUITE_XVFB_RUNNER on
# a virtual X display of its own; the two entries of one name never run at once, as they write
# the same screenshots). The longest entries get their cost from SuiteCosts.cmake.

if(NOT EXISTS "${RZ_SUITE_EXE}")
  get_filename_component(_name "${RZ_SUITE_EXE}" NAME)
  add_test("${_name}_NOT_BUILT" "${RZ_SUITE_EXE}")
  return()
endif()

set(_costs_file "${CMAKE_CURRENT_LIST_DIR}/SuiteCosts.cmake")
if(NOT EXISTS "${RZ_SUITE_LIST}" OR "${RZ_SUITE_EXE}" IS_NEWER_THAN "${RZ_SUITE_LIST}"
   OR "${RZ_SUITE_SETTINGS}" IS_NEWER_THAN "${RZ_SUITE_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${RZ_SUITE_LIST}"
   OR "${_costs_file}" IS_NEWER_THAN "${RZ_SUITE_LIST}")
  include("${_costs_file}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${RZ_SUITE_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${RZ_SUITE_DIR}"
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${RZ_SUITE_EXE} could not list its tests (${_rc}):\n${_err}")
  endif()

  # One entry's text: add_test and its properties.
  function(_rz_entry name filter disabled)
    set(_e "")
    set(_runs "offscreen")
    if(RZ_SUITE_XCB)
      list(APPEND _runs "xcb")
    endif()
    foreach(_run IN LISTS _runs)
      if(_run STREQUAL "xcb")
        set(_n "${name}@xcb")
        string(REPLACE "QT_QPA_PLATFORM=offscreen" "QT_QPA_PLATFORM=xcb" _env "${RZ_SUITE_ENV}")
        string(APPEND _e "add_test([==[${_n}]==] [==[${RZ_SUITE_XVFB_RUNNER}]==] [==[${RZ_SUITE_EXE}]==] [==[--gtest_filter=${filter}]==])\n")
      else()
        set(_n "${name}")
        set(_env "${RZ_SUITE_ENV}")
        string(APPEND _e "add_test([==[${_n}]==] [==[${RZ_SUITE_EXE}]==] [==[--gtest_filter=${filter}]==])\n")
      endif()
      string(APPEND _e "set_tests_properties([==[${_n}]==] PROPERTIES WORKING_DIRECTORY [==[${RZ_SUITE_DIR}]==] ENVIRONMENT [==[${_env}]==]")
      if(RZ_SUITE_XCB)
        string(APPEND _e " RESOURCE_LOCK [==[${name}]==]")
      endif()
      if(disabled)
        string(APPEND _e " DISABLED TRUE")
      endif()
      list(FIND RZ_SUITE_COSTS "${_n}" _cost_at)
      if(_cost_at GREATER -1)
        math(EXPR _cost_at "${_cost_at} + 1")
        list(GET RZ_SUITE_COSTS ${_cost_at} _cost)
        string(APPEND _e " COST ${_cost}")
      endif()
      string(APPEND _e ")\n")
    endforeach()
    set(_text "${_text}${_e}" PARENT_SCOPE)
  endfunction()

  set(_text "")
  set(_suite "")
  set(_own FALSE)
  set(_runnable FALSE)
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  list(APPEND _lines "END.")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      # A suite with a test that is not disabled gets its entry once its tests are read.
      if(_runnable)
        _rz_entry("${_suite}" "${_suite}.*" FALSE)
      endif()
      set(_suite "${CMAKE_MATCH_1}")
      get_filename_component(_base "${_suite}" NAME)
      list(FIND RZ_SUITE_OWN_PROCESS "${_base}" _at)
      set(_own FALSE)
      if(_at GREATER -1)
        set(_own TRUE)
      endif()
      set(_runnable FALSE)
    elseif(_suite AND _line MATCHES "^  ([^ ]+)")
      set(_test "${CMAKE_MATCH_1}")
      # Disabled tests keep an entry of their own, so that the run names them.
      if(_test MATCHES "^DISABLED_" OR _suite MATCHES "(^|/)DISABLED_")
        string(REGEX REPLACE "^DISABLED_" "" _shown "${_test}")
        string(REGEX REPLACE "(^|/)DISABLED_" "\\1" _shown_suite "${_suite}")
        _rz_entry("${_shown_suite}.${_shown}" "${_suite}.${_test}" TRUE)
      elseif(_own)
        _rz_entry("${_suite}.${_test}" "${_suite}.${_test}" FALSE)
      else()
        set(_runnable TRUE)
      endif()
    endif()
  endforeach()
  file(WRITE "${RZ_SUITE_LIST}" "${_text}")
endif()

include("${RZ_SUITE_LIST}")
