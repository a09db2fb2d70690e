// Linked into the sanitized test executables that drive Qt Multimedia: the allocation stacks that the leak
// report and tests/lsan.supp see go through the system libraries, which keep no frame pointers, so the
// suppressions there can name the library that keeps an allocation (GStreamer's PulseAudio and Vulkan
// plugins, Qt Multimedia's device list) instead of the allocator every leak goes through.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
