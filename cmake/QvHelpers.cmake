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

# qv_test_suite(NAME LABEL label... SOURCES ... DEPS ... [ENV k=v ...] [PIPEWIRE]):
# one test executable per folder; every case becomes a CTest test with its layers' labels. PIPEWIRE
# registers every case once more, named "PipeWire.<case>", run against PipeWire's PulseAudio server.
function(qv_test_suite name)
  cmake_parse_arguments(ARG "PIPEWIRE" "TIMEOUT" "LABEL;SOURCES;DEPS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    message(STATUS "test suite ${name} has no sources yet")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${QV_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests' own code is glue around the libraries, which keep their optimisation; unoptimised, the
  # suites compile in about 40 % less time than at -O2 (a quarter less at -O1, then 28 % less again).
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  qv_use_test_pch(${name})
  qv_unity(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Sanitized code runs several times slower; a time-out is there to catch a hang, not to time it.
  if(QV_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  qv_discover_tests(${name} "" "${ARG_LABEL}" "${ARG_ENV}" ${ARG_TIMEOUT})
  if(ARG_PIPEWIRE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SoundServerChoice.cpp)
    qv_discover_tests(${name} "PipeWire." "${ARG_LABEL}" "${ARG_ENV};QV_TEST_SOUND_SERVER=pipewire" ${ARG_TIMEOUT})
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
