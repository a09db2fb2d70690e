include(QvPrecompiledHeaders)
include(QvUnityBuild)

# qv_library(NAME SOURCES ... DEPS ...): a static library rooted at src/ for includes.
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${QV_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  qv_library_pch(${name})
  qv_unity(${name})
endfunction()

# Registers every GoogleTest suite of `name` as one CTest test (named prefix + suite) with these labels,
# environment and time limit: a suite's cases share one process, so a run starts a few hundred processes
# instead of one for every case. The suites are listed when CTest runs (cmake/QvSuiteTests.cmake).
function(qv_discover_tests name prefix labels env timeout)
  string(MAKE_C_IDENTIFIER "${name}_${prefix}suites" id)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${id}.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT
"set(QV_EXE \"$<TARGET_FILE:${name}>\")
set(QV_PREFIX \"${prefix}\")
set(QV_LABELS \"${labels}\")
set(QV_ENV \"${env}\")
set(QV_TIMEOUT ${timeout})
set(QV_WORKDIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(QV_CACHE \"${CMAKE_CURRENT_BINARY_DIR}/${id}.list\")
include(\"${PROJECT_SOURCE_DIR}/cmake/QvSuiteTests.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# qv_test_suite(NAME LABEL label... SOURCES ... DEPS ... [ENV k=v ...] [PIPEWIRE] [TIMEOUT s]):
# one test executable; every GoogleTest suite in it becomes a CTest test with its layers' labels. PIPEWIRE
# registers every suite once more, named "PipeWire.<suite>", run against PipeWire's PulseAudio server.
# Folders of one area may name the same executable: each adds its files and libraries to it, with the same
# labels, environment and PIPEWIRE (the longest TIMEOUT holds). A test executable costs a compile of
# GoogleTest's, Qt's and our headers and a link, whatever its size, so small folders share one. Its files
# compile as one unity batch; BATCH puts a folder's files in a batch of their own, for helpers whose
# names would clash with another folder's.
function(qv_test_suite name)
  cmake_parse_arguments(ARG "PIPEWIRE" "TIMEOUT;BATCH" "LABEL;SOURCES;DEPS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    message(STATUS "test suite ${name} has no sources yet")
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Sanitized code runs several times slower; a time-out is there to catch a hang, not to time it.
  if(QV_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  set(shape "${ARG_LABEL}|${ARG_ENV}|${ARG_PIPEWIRE}")
  if(TARGET ${name})
    get_target_property(known ${name} QV_SUITE_SHAPE)
    if(NOT known STREQUAL shape)
      message(FATAL_ERROR "${name}: ${CMAKE_CURRENT_SOURCE_DIR} asks for labels, environment or PIPEWIRE "
        "(${shape}) other than the folder that made it (${known})")
    endif()
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    _qv_test_batch(${name} "${ARG_BATCH}" ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    get_target_property(timeout ${name} QV_TIMEOUT)
    if(ARG_TIMEOUT GREATER timeout)
      set_target_properties(${name} PROPERTIES QV_TIMEOUT ${ARG_TIMEOUT})
    endif()
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES QV_SUITE_SHAPE "${shape}" QV_TIMEOUT ${ARG_TIMEOUT})
  target_include_directories(${name} PRIVATE ${QV_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests' own code is glue around the libraries, which keep their optimisation; unoptimised, the
  # suites compile in about 40 % less time than at -O2 (a quarter less at -O1, then 28 % less again).
  # Line tables are enough to place a failure, and cost a sixth less to compile than full debug
  # information.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>
    $<$<CONFIG:RelWithDebInfo>:-g1>)
  qv_use_test_pch(${name})
  qv_unity(${name})
  _qv_test_batch(${name} "${ARG_BATCH}" ${ARG_SOURCES})
  set(timeout "$<TARGET_PROPERTY:${name},QV_TIMEOUT>")
  qv_discover_tests(${name} "" "${ARG_LABEL}" "${ARG_ENV}" "${timeout}")
  if(ARG_PIPEWIRE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SoundServerChoice.cpp)
    qv_discover_tests(${name} "PipeWire." "${ARG_LABEL}" "${ARG_ENV};QV_TEST_SOUND_SERVER=pipewire" "${timeout}")
  endif()
endfunction()

# Puts `sources` of test executable `name` in unity batch `batch` (empty: the executable's main batch).
function(_qv_test_batch name batch)
  if(NOT QV_UNITY)
    return()
  endif()
  if(NOT batch)
    set(batch main)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD_MODE GROUP)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${name} PROPERTIES UNITY_GROUP ${batch})
endfunction()

# The folder where the views a suite renders are written for looking at: QV_VIEW_IMAGE_DIR, once per
# executable, build/tests/images/<executable>.
function(qv_test_images name)
  get_target_property(done ${name} QV_IMAGES)
  if(NOT done)
    target_compile_definitions(${name} PRIVATE QV_VIEW_IMAGE_DIR="${CMAKE_BINARY_DIR}/tests/images/${name}")
    set_target_properties(${name} PROPERTIES QV_IMAGES ON)
  endif()
endfunction()

# qv_bench(NAME SOURCES ... DEPS ...): built by the target qv_benches (`make bench`), not by default, so
# `make test` does not compile programs it never runs.
function(qv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${QV_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  qv_unity(${name})
  set_property(GLOBAL APPEND PROPERTY QV_BENCHES ${name})
endfunction()
