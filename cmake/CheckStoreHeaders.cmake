# Fails when a header under src/store/ includes the engine or the realtime graph ("engine/...",
# "platform/audio/..."): the store's headers name what they need of them through store/core/EngineFwd.h
# or small headers outside those folders, so a view that includes a store header does not compile them.
# store/AppStoreOptions.h is the one exception: it names the engine's construction options by value,
# and only the code that builds a store includes it.
#
# Fails too when the store's code climbs its floors (the order written at the top of store/AppStore.cpp).
# Every folder of src/store stands on one floor, the facade's own files (those directly in src/store) on
# the top one. A header or source includes store headers of its own floor and the floors below only: a
# group below announces what happened, the group above listens (AppStoreLinks.cpp links them). Folders of
# one floor may include one another one way, never round a loop. A folder on no floor is refused until it
# is given one here.
# Run as: cmake -DQV_SOURCE_DIR=<src> [-DQV_STAMP=<file>] -P CheckStoreHeaders.cmake
cmake_policy(SET CMP0057 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/QvCheckEnd.cmake)

file(GLOB_RECURSE headers ${QV_SOURCE_DIR}/store/*.h)
set(offenders "")
foreach(header IN LISTS headers)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR} ${header})
  if(rel STREQUAL "store/AppStoreOptions.h")
    continue()
  endif()
  file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](engine|platform/audio)/")
  foreach(line IN LISTS lines)
    list(APPEND offenders "${rel}: ${line}")
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "store headers include the engine or the realtime graph:\n  ${text}")
endif()

# The floors, bottom first; "facade" is the files directly in src/store.
set(store_floors
    "core command rules history persistence recorder demo" # values, pure rules, shared services, support
    "document"                                             # the show and its history
    "shell view"                                           # beside it: the interface's own state
    "edits media patch clocks"
    "playback"
    "stacks"
    "files"                                                # open, save, restore: may use all of them
    "remote facade")                                       # run commands through every group
set(placed "")
set(level 0)
foreach(floor IN LISTS store_floors)
  string(REPLACE " " ";" folders "${floor}")
  foreach(folder IN LISTS folders)
    set(floor_${folder} ${level})
    list(APPEND placed ${folder})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

function(store_folder_of path out)
  if(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} facade PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE store_files ${QV_SOURCE_DIR}/store/*.h ${QV_SOURCE_DIR}/store/*.cpp)
list(SORT store_files)
foreach(source IN LISTS store_files)
  file(RELATIVE_PATH rel ${QV_SOURCE_DIR}/store ${source})
  store_folder_of(${rel} from)
  if(NOT from IN_LIST placed)
    list(APPEND offenders "store/${rel}: the folder ${from} stands on no floor (give it one here and at the top of store/AppStore.cpp)")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]store/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "[\"<]store/([^\">]+)[\">]" found "${line}")
    set(included ${CMAKE_MATCH_1})
    store_folder_of(${included} to)
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT to IN_LIST placed)
      list(APPEND offenders "store/${rel}: includes store/${included}, whose folder stands on no floor")
    elseif(floor_${to} GREATER floor_${from})
      list(APPEND offenders "store/${rel} (${from}) climbs to store/${included} (${to}, on a higher floor): the group below announces, the one above listens")
    elseif(floor_${to} EQUAL floor_${from} AND NOT to IN_LIST edges_${from})
      list(APPEND edges_${from} ${to})
      set(edge_${from}_${to} "store/${rel}")
    endif()
  endforeach()
endforeach()

# Loops between folders of one floor: what each folder reaches through the others, until nothing is added.
foreach(folder IN LISTS placed)
  set(reach_${folder} ${edges_${folder}})
endforeach()
set(grew TRUE)
while(grew)
  set(grew FALSE)
  foreach(a IN LISTS placed)
    foreach(b IN LISTS reach_${a})
      foreach(c IN LISTS edges_${b})
        if(NOT c IN_LIST reach_${a})
          list(APPEND reach_${a} ${c})
          set(grew TRUE)
        endif()
      endforeach()
    endforeach()
  endforeach()
endwhile()
set(loops_told "")
foreach(a IN LISTS placed)
  if(NOT a IN_LIST reach_${a})
    continue()
  endif()
  set(members ${a})
  foreach(b IN LISTS reach_${a})
    if(a IN_LIST reach_${b} AND NOT b IN_LIST members)
      list(APPEND members ${b})
    endif()
  endforeach()
  list(SORT members)
  list(JOIN members " " loop)
  if(loop IN_LIST loops_told)
    continue()
  endif()
  list(APPEND loops_told "${loop}")
  set(through "")
  foreach(m IN LISTS members)
    foreach(n IN LISTS edges_${m})
      if(n IN_LIST members)
        list(APPEND through "${edge_${m}_${n}} includes ${n}")
      endif()
    endforeach()
  endforeach()
  list(JOIN through ", " through)
  list(APPEND offenders "store folders ${loop} include one another round a loop (${through}): one of them is the lower")
endforeach()

qv_check_end("${offenders}" "the store's includes leave its floors"
             "store headers: free of engine and realtime-graph includes; store includes: each on its floor or below, no loop")
