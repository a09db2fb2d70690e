# Run by CTest (through a directory's TEST_INCLUDE_FILES) with QV_EXE, QV_PREFIX, QV_LABELS, QV_ENV,
# QV_TIMEOUT, QV_WORKDIR and QV_CACHE set: registers one CTest test per GoogleTest suite of QV_EXE, named
# prefix + suite and running that suite's cases in one process. The suite list is read again only when the
# executable is newer than the cached list.
if(NOT EXISTS "${QV_EXE}")
  add_test("${QV_PREFIX}${QV_EXE}_NOT_BUILT" "${QV_EXE}")
  return()
endif()
if(NOT EXISTS "${QV_CACHE}" OR "${QV_EXE}" IS_NEWER_THAN "${QV_CACHE}")
  execute_process(COMMAND "${QV_EXE}" --gtest_list_tests WORKING_DIRECTORY "${QV_WORKDIR}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    add_test("${QV_PREFIX}${QV_EXE}_NOT_LISTED" "${QV_EXE}" --gtest_list_tests)
    return()
  endif()
  file(WRITE "${QV_CACHE}" "${listing}")
endif()
file(STRINGS "${QV_CACHE}" lines)
set(suite "")
set(count 0)
# A suite counts as skipped only when every case it ran was skipped: no pass, and the skipped list ends the
# output (a failure is listed after it).
set(_qv_all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*(\n? *YOU HAVE [^\n]*\n*)?$")
macro(_qv_flush)
  if(NOT suite STREQUAL "" AND count GREATER 0)
    # A hang is caught per suite: the usual limit for one case, and a little more for each further one.
    math(EXPR limit "${QV_TIMEOUT} + (${count} - 1) * ${QV_TIMEOUT} / 4")
    math(EXPR cap "${QV_TIMEOUT} * 5")
    if(limit GREATER cap)
      set(limit ${cap})
    endif()
    add_test("${QV_PREFIX}${suite}" "${QV_EXE}" "--gtest_filter=${suite}.*")
    set_tests_properties("${QV_PREFIX}${suite}" PROPERTIES LABELS "${QV_LABELS}" ENVIRONMENT "${QV_ENV}"
      TIMEOUT ${limit} WORKING_DIRECTORY "${QV_WORKDIR}" SKIP_REGULAR_EXPRESSION "${_qv_all_skipped}")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    _qv_flush()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(line MATCHES "^  ([^ ]+)")
    # Disabled cases do not run under a suite filter.
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()
_qv_flush()
