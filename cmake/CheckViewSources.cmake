# Fails when a source of a view library (the interface folders under src/ other than app/) includes the
# engine, the realtime graph or the device layer ("engine/...", "platform/audio/...",
# "platform/audio_hw/..."): views read the sound through the store's LiveSound and change it through store
# operations. The one exception is the engine's waveform view (engine/views/RealWaveformView.h), a
# read-only widget that draws peaks it is given and links nothing of the engine. The recorder's model
# (recorder/, outside its views) opens captures itself: it never goes through the engine.
# Run as: cmake -DQV_SOURCE_DIR=<src> [-DQV_STAMP=<file>] -P CheckViewSources.cmake
set(view_folders shell board stacks editors audio_setup control stage library audio_editor recorder/views import
    settings help)
set(sources "")
foreach(folder IN LISTS view_folders)
  file(GLOB_RECURSE found ${QV_SOURCE_DIR}/${folder}/*.h ${QV_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
set(offenders "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR} ${source})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](engine|platform/audio|platform/audio_hw)/")
  foreach(line IN LISTS lines)
    if(line MATCHES "[\"<]engine/views/RealWaveformView\\.h[\">]")
      continue()
    endif()
    list(APPEND offenders "${rel}: ${line}")
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "view sources include the engine, the realtime graph or the devices:\n  ${text}")
endif()
if(QV_STAMP)
  file(TOUCH ${QV_STAMP})
endif()
message(STATUS "view sources: free of engine, realtime-graph and device includes")
