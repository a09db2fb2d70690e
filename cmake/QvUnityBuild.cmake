# Unity builds: a target's files compiled in batches, each batch one compile of a generated file that
# includes them, so the headers they share (the standard library, GoogleTest, Qt, nlohmann/json, the
# engine) are parsed once per batch instead of once per file. QV_UNITY=OFF compiles file by file, which
# also shows a file that forgot an include or reuses a name another file of its target defines.
#
# Files of one batch share one translation unit: a helper in an anonymous namespace, a `static` function
# or a constant at namespace scope must have a name no other file of its target uses (or be one shared
# helper in a header). A file that cannot be batched is marked with SKIP_UNITY_BUILD_INCLUSION.
option(QV_UNITY "Compile the files of a target in batches (unity build)" ON)
# 32 files a batch: most suites and small libraries are one compile; against 8 a fresh build of the
# libraries and suites costs about a fifth less CPU time.
set(QV_UNITY_BATCH_SIZE 32 CACHE STRING "Files per unity batch")

# Batches the files of `target` unless QV_UNITY is off.
function(qv_unity target)
  if(QV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    # GCC takes a test class derived from a fixture in an anonymous namespace for a header's type once its
    # file is included by the batch; in its own file (QV_UNITY=OFF) the same code is fine.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
