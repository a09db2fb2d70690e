# Fails when a source outside src/platform/core/ starts background work of its own instead of going
# through one of the three shapes kept there: a SerialQueue (serial, with a bounded finish), offMainThread
# (the detached pool, the result to an owner while it lives; its …For and …OnShare forms on a file's
# share) and BackgroundTask (progress and Cancel for work the operator waits on), with fanOut for work
# split across threads inside one job. Whether work can hold up quitting then never depends on which way a
# file happened to choose.
#
# Refused: std::thread (but its ::id and ::hardware_concurrency), std::jthread, std::async, QThreadPool,
# QtConcurrent::, QFutureWatcher (whenReady and whenEnded take a future to its owner), the detached pool
# itself, a post to ShareWork's threads past the front, a QThread's own object, moveToThread and
# .detach().
#
# Named exceptions, each a thread that lives as long as its device or its graph and is no job:
#   platform/audio_hw/        the device backends: the notifier of device changes, the dummy's clocks;
#   platform/midi/backends/   the ALSA sequencer's reader, blocked in the sequencer's poll;
#   platform/audio/AudioGraphEngine  the notifier that carries the render thread's notices out;
#   platform/audio/StreamReader      the readers that keep streamed voices fed ahead of the render thread.
# Run as: cmake -DQV_SOURCE_DIR=<src> [-DQV_STAMP=<file>] -P CheckThreadSources.cmake
cmake_policy(SET CMP0007 NEW)
set(exceptions "^platform/core/" "^platform/audio_hw/" "^platform/midi/backends/"
    "^platform/audio/AudioGraphEngine\\.(h|cpp)$" "^platform/audio/StreamReader\\.(h|cpp)$")
# Matched line by line, a semicolon of the source read as "<semi>".
set(patterns
  "std::thread([^:]|$)"
  "std::jthread"
  "std::async[ \t]*[(<]"
  "QThreadPool"
  "QtConcurrent::"
  "QFutureWatcher"
  "detachedPool[ \t]*\\("
  "ShareWork::post"
  "QThread[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*(<semi>|[{(])"
  "moveToThread[ \t]*\\("
  "[.>]detach[ \t]*\\([ \t]*\\)")
file(GLOB_RECURSE sources ${QV_SOURCE_DIR}/*.h ${QV_SOURCE_DIR}/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR} ${source})
  set(excepted FALSE)
  foreach(exception IN LISTS exceptions)
    if(rel MATCHES "${exception}")
      set(excepted TRUE)
    endif()
  endforeach()
  if(excepted)
    continue()
  endif()
  file(READ ${source} text)
  # Most files name none of it: only those that do are read line by line.
  if(NOT text MATCHES "std::j?thread|std::async|QThread|QtConcurrent|QFutureWatcher|detachedPool|ShareWork::post|detach[ \t]*\\(")
    continue()
  endif()
  string(REPLACE ";" "<semi>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    # A comment that names the thing is no use of it.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    foreach(pattern IN LISTS patterns)
      if(code MATCHES "${pattern}")
        string(STRIP "${code}" code)
        list(APPEND offenders "${rel}: ${code}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  string(REPLACE "<semi>" ";" text "${text}")
  message(FATAL_ERROR "background work outside the shapes of platform/core (SerialQueue, offMainThread, "
    "BackgroundTask, fanOut):\n  ${text}")
endif()
if(QV_STAMP)
  file(TOUCH ${QV_STAMP})
endif()
message(STATUS "thread sources: background work goes through the shapes of platform/core only")
