# Fails when a source of a view library (the interface folders under src/ other than app/) includes the
# engine, the realtime graph or the device layer ("engine/...", "platform/audio/...",
# "platform/audio_hw/..."): views read the sound through the store's LiveSound and change it through store
# operations. The one exception is the engine's waveform view (engine/views/RealWaveformView.h), a
# read-only widget that draws peaks it is given and links nothing of the engine. The recorder's model
# (store/recorder/) opens captures itself: it never goes through the engine.
# Views also reach the store through the groups they use, not the whole facade: only the composition
# roots (the *Parts factories and the few roots named below) include store/AppStore.h. Inside the store the
# groups are handed the groups they call: only the code of the facade itself includes it (its construction
# and links, the command path, which runs on AppStore, and the remote handler, which the application builds
# on the whole store as it does a view's root). And the show's
# options, the stage extras and the audio I/O change only through the store's named operations: nothing
# outside src/store calls editShowOptions or editDsmExtras, or holds a std::function over ShowOptions,
# DsmStageExtras, AudioIoConfig or AudioBusChannel. The Audio Editor's undo steps are the show document's
# to record (its editOpenMiniDawSession operations): nothing outside src/store calls registerMiniDawUndo.
# Run as: cmake -DQV_SOURCE_DIR=<src> [-DQV_STAMP=<file>] -P CheckViewSources.cmake
cmake_policy(SET CMP0057 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/QvCheckEnd.cmake)
set(view_folders shell board stacks editors audio_setup control stage library audio_editor recorder/views import
    settings help)
set(sources "")
foreach(folder IN LISTS view_folders)
  file(GLOB_RECURSE found ${QV_SOURCE_DIR}/${folder}/*.h ${QV_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
set(composition_roots shell/ShellRoot.cpp shell/BoardShellBody.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR} ${source})
  get_filename_component(name ${source} NAME_WE)
  if(NOT name MATCHES "Parts$" AND NOT rel IN_LIST composition_roots)
    file(STRINGS ${source} facade REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]store/AppStore\\.h[\">]")
    foreach(line IN LISTS facade)
      list(APPEND offenders "${rel}: ${line} (a view takes the store groups it uses)")
    endforeach()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](engine|platform/audio|platform/audio_hw)/")
  foreach(line IN LISTS lines)
    if(line MATCHES "[\"<]engine/views/RealWaveformView\\.h[\">]")
      continue()
    endif()
    list(APPEND offenders "${rel}: ${line}")
  endforeach()
endforeach()
set(store_facade_files store/AppStore.h store/AppStore.cpp store/AppStoreLinks.cpp store/AppStoreCommands.cpp
    store/remote/RemoteHandler.cpp)
file(GLOB_RECURSE store_sources ${QV_SOURCE_DIR}/store/*.h ${QV_SOURCE_DIR}/store/*.cpp)
foreach(source IN LISTS store_sources)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR} ${source})
  if(NOT rel IN_LIST store_facade_files)
    file(STRINGS ${source} facade REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]store/AppStore\\.h[\">]")
    foreach(line IN LISTS facade)
      list(APPEND offenders "${rel}: ${line} (a store group is handed the groups it calls)")
    endforeach()
  endif()
endforeach()
file(GLOB_RECURSE outside ${QV_SOURCE_DIR}/*.h ${QV_SOURCE_DIR}/*.cpp)
foreach(source IN LISTS outside)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR} ${source})
  if(rel MATCHES "^store/")
    continue()
  endif()
  file(READ ${source} text)
  string(REGEX MATCHALL "(editShowOptions|editDsmExtras)[ \t\n]*\\(" calls "${text}")
  list(LENGTH calls count)
  if(count GREATER 0)
    list(APPEND offenders "${rel}: ${count} call(s) of editShowOptions/editDsmExtras (use the owning group's named operation)")
  endif()
  # An edit handed over as a function of the whole record lets the caller decide the content: the owning
  # group offers one operation per control instead.
  string(REGEX MATCHALL "std::function[ \t\n]*<[^>;]*[^A-Za-z0-9_](ShowOptions|DsmStageExtras|AudioIoConfig|AudioBusChannel)[^A-Za-z0-9_]"
         records "${text}")
  list(LENGTH records count)
  if(count GREATER 0)
    list(APPEND offenders "${rel}: ${count} std::function(s) over a whole options, stage-extras or audio I/O record (use the owning group's named operation)")
  endif()
  # A step built from a session the caller hands over could hold one the show never had.
  string(REGEX MATCHALL "registerMiniDawUndo[ \t\n]*\\(" steps "${text}")
  list(LENGTH steps count)
  if(count GREATER 0)
    list(APPEND offenders "${rel}: ${count} call(s) of registerMiniDawUndo (edit through ShowDocument::editOpenMiniDawSession or beginOpenMiniDawEdit)")
  endif()
endforeach()
qv_check_end("${offenders}" "view sources or store groups reach past the store's groups or into the engine"
             "view sources and store groups: free of engine, realtime-graph, device and store-facade includes, of open show mutators, of whole-record edits and of Audio Editor undo steps")
