# Precompiled headers: the headers every file of a target parses (GoogleTest, nlohmann/json, Qt, the
# standard library) parsed once per target instead of once per file. QV_PCH=OFF builds without them,
# which also shows a file that forgot an include.
#
# GCC uses a precompiled header only where the compile's flags match the ones it was made with (the same
# -fPIC, the same definitions of the macros it reads; -Winvalid-pch says so, an error with QV_WERROR).
# So the test suites share three headers, by the Qt they link (none, Qt Core, Qt Widgets), and each
# suite compiles with the flags of its header: position-independent code (Qt asks it of its users) and
# _REENTRANT (libpulse's pkg-config asks it), also where a suite uses neither, and the Qt modules of its
# header linked, so that Qt's definitions match too. A library of several files makes a header of its own
# from its own flags, without any change to the folder's CMakeLists.txt.
# Off by default: with GCC 12 at RelWithDebInfo a test batch compiled against the shared header took more
# CPU time than without it (11.4 s against 8.4 s): the header is over 200 MB even with line tables only,
# and loading it costs more than the parsing it saves.
option(QV_PCH "Precompile the headers the files of a target share" OFF)

set(QV_TEST_PCH_OPTIONS -fPIC -D_REENTRANT)
set(QV_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <random> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
set(QV_TEST_PCH_HEADERS <gtest/gtest.h> <nlohmann/json.hpp> ${QV_PCH_STD_HEADERS})
set(QV_PCH_QT_CORE <QCoreApplication> <QObject> <QPointer> <QString> <QTimer>)
set(QV_PCH_QT_WIDGETS <QApplication> <QImage> <QPainter> <QWidget>)

# One shared header: target NAME made with the headers, linking LIBS for their include folders and
# definitions. CMake finds the header of a target to reuse only when that target has a source of its own.
function(_qv_test_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp CONTENT "// Only the header is made here.\n")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest nlohmann_json::nlohmann_json ${ARG_LIBS})
  # The suites' own optimisation and debug level: GCC refuses a header made at another -O (its
  # __OPTIMIZE__ differs).
  target_compile_options(${name} PRIVATE ${QV_TEST_PCH_OPTIONS} $<$<CONFIG:RelWithDebInfo,Release>:-O0>
    $<$<CONFIG:RelWithDebInfo>:-g1>)
  target_precompile_headers(${name} PRIVATE ${QV_TEST_PCH_HEADERS} ${ARG_HEADERS})
endfunction()

# The headers the test suites share, as targets qv_test_pch, qv_test_pch_qt and qv_test_pch_widgets.
function(qv_test_pch)
  if(NOT QV_PCH)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Core Concurrent Gui Widgets)
  _qv_test_pch(qv_test_pch)
  _qv_test_pch(qv_test_pch_qt HEADERS ${QV_PCH_QT_CORE} LIBS Qt6::Core Qt6::Concurrent)
  _qv_test_pch(qv_test_pch_widgets HEADERS ${QV_PCH_QT_CORE} ${QV_PCH_QT_WIDGETS}
    LIBS Qt6::Core Qt6::Concurrent Qt6::Gui Qt6::Widgets)
endfunction()

# Appends to `out` every target `target` links publicly, and theirs, once each.
function(_qv_linked_targets target out)
  set(seen ${${out}})
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND libs ${own})
    endif()
  endif()
  foreach(lib IN LISTS libs)
    if(TARGET ${lib} AND NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      _qv_linked_targets(${lib} seen)
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Compiles test suite `target` with the shared header that matches the Qt it links.
function(qv_use_test_pch target)
  if(NOT TARGET qv_test_pch)
    return()
  endif()
  set(linked "")
  _qv_linked_targets(${target} linked)
  if(Qt6::Widgets IN_LIST linked)
    set(pch qv_test_pch_widgets)
    target_link_libraries(${target} PRIVATE Qt6::Concurrent Qt6::Gui)
  elseif(Qt6::Core IN_LIST linked)
    set(pch qv_test_pch_qt)
    target_link_libraries(${target} PRIVATE Qt6::Concurrent)
  else()
    set(pch qv_test_pch)
  endif()
  target_compile_options(${target} PRIVATE ${QV_TEST_PCH_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# A library of several files gets a header of its own, made with its own flags, from the standard
# headers and those of what it links: nlohmann/json, Qt Core, Qt Widgets.
function(qv_library_pch target)
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  if(NOT QV_PCH OR count LESS 3)
    return()
  endif()
  set(linked "")
  _qv_linked_targets(${target} linked)
  set(headers ${QV_PCH_STD_HEADERS})
  if(nlohmann_json::nlohmann_json IN_LIST linked)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  # Qt's only where the library runs moc (its files are Qt code): elsewhere Qt's keywords (slots,
  # signals, emit) would be macros in files that never asked for them.
  get_target_property(moc ${target} AUTOMOC)
  if(moc AND Qt6::Core IN_LIST linked)
    list(APPEND headers ${QV_PCH_QT_CORE})
  endif()
  if(moc AND Qt6::Widgets IN_LIST linked)
    list(APPEND headers ${QV_PCH_QT_WIDGETS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
