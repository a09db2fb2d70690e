# Fails when a header under src/store/ includes the engine or the realtime graph ("engine/...",
# "platform/audio/..."): the store's headers name what they need of them through store/core/EngineFwd.h
# or small headers outside those folders, so a view that includes a store header does not compile them.
# store/AppStoreOptions.h is the one exception: it names the engine's construction options by value,
# and only the code that builds a store includes it.
# Run as: cmake -DQV_SOURCE_DIR=<src> -P CheckStoreHeaders.cmake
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
message(STATUS "store headers: free of engine and realtime-graph includes")
