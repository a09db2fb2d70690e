// Speed of the Audio Editor's offline bounce against the mix's playing time: four channels of ten
// minutes each (ten one-minute clips with fades and a drawn envelope), every channel processor on
// (imaging, trim, EQ, gate, compressor, make-up, limiter), written as a 16-bit WAV.
#include "engine/minidaw/MiniDawBounce.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "support/BenchTiming.h"
#include "support/TenMinuteMix.h"

using namespace qv;
namespace fs = std::filesystem;

int main() {
    const auto folder = fs::temp_directory_path() / ("qv-bounce-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const auto session = bench::tenMinuteMix(folder);
    bool ok = true;
    const double seconds = bench::bestSeconds(
        2, [&] { ok = !MiniDawBounce::bounce(session, folder / "mix.wav", MiniDawBounceFormat::wav) && ok; });
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ok) {
        std::printf("bounce failed\n");
        return 1;
    }
    std::printf("figure minidaw_bounce_wav_speed %.1f x_realtime target >=50\n", 600.0 / seconds);
    return 0;
}
