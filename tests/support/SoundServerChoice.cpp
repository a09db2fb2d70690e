// Suites that run once more against PipeWire's PulseAudio server: when the test says so, the sound
// server address is swapped before any test (or libpulse) reads it. A missing address leaves one that
// cannot answer, so the tests fail instead of quietly using the other server.
#include <cstdlib>
#include <cstring>

namespace {

const bool chosen = [] {
    const char* which = std::getenv("QV_TEST_SOUND_SERVER");
    if (!which || std::strcmp(which, "pipewire") != 0) return false;
    const char* address = std::getenv("QV_PIPEWIRE_PULSE_SERVER");
    setenv("PULSE_SERVER", address && *address ? address : "unix:/nonexistent/pipewire-pulse-not-started", 1);
    return true;
}();

} // namespace
