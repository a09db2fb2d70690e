#pragma once
// The stock sound pack: short effects and walk-on music the demo show uses and the operator may put on any
// pad. There is no bundle of recordings: every sound is made by our own synthesiser (src/demo/),
// deterministically, and installed as 16-bit WAV files in the application-support folder "Demo Sounds"
// ("Sound FX" and "Walkons" inside it), with "pack-version.txt" naming the pack the files belong to.
//
// Threads: every member may block on the disk. The store calls them on the main thread. An installation
// that has nothing to do costs a read of the version file and one status look-up per sound (no audio is
// made or read); one that must make sounds spreads the work over worker threads of its own and returns when
// every file is in place. Installations are serialised process-wide.
//
// A pack folder that cannot be written (a read-only or missing data folder) is found by one cheap probe
// before any sound is made; from then on, or after any failed write, this object makes and writes nothing
// more: the program runs on with the files there are, and writeProblem() says why. So a start-up renders
// the pack at most once, whatever the number of pads that ask for a sound.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

namespace synth {
struct StockSound;
}

class StockSFX {
public:
    /// The whole pack.
    StockSFX();
    /// Another set of recipes (tests use a few short ones); `sounds` must outlive this object.
    explicit StockSFX(const std::vector<synth::StockSound>& sounds) : sounds_(sounds) {}

    /// The pack these files are; a change of the synthesiser's output must change it.
    static constexpr std::string_view kPackVersion = "2026-07-28-quorvales-sounds-v29";
    static constexpr const char* kFolder = "Demo Sounds";
    static constexpr const char* kSoundFxFolder = "Sound FX";
    static constexpr const char* kWalkonsFolder = "Walkons";
    static constexpr const char* kVersionFile = "pack-version.txt";
    /// An older stock folder; media found there is carried into the pack's folders where it fills a gap.
    static constexpr const char* kLegacyFolder = "StockSFX";
    static constexpr std::uint32_t kSampleRate = 44100;

    /// What one installation did.
    struct Report {
        int generated = 0; // sound files made and written
        int failed = 0;    // sound files that could not be written
        int copiedFromLegacy = 0;
        int removed = 0; // files of an earlier pack format shadowing a sound
        int skipped = 0; // sound files left as they are because the pack's folder cannot be written
        bool versionWasCurrent = false;
        double seconds = 0; // wall time of the whole installation
        bool changedFiles() const { return generated + copiedFromLegacy + removed > 0; }
    };

    /// Called after an installation that changed any stock file, on the installing thread, once every file
    /// is in place: the audio engine empties its decoded-audio cache (hook `stockSoundsRefreshed()` here,
    /// through a queued call when installing off the main thread).
    using RefreshObserver = std::function<void()>;
    /// Any thread.
    int addRefreshObserver(RefreshObserver observer);
    void removeRefreshObserver(int token);

    /// Main thread (any thread works; installations wait for each other). Makes sure every sound of the pack is in
    /// place. Sounds are made afresh when the version file is missing or names another pack; otherwise a sound is made
    /// only when its file is missing or not whole (unforced: its size is wrong; `force`: also its header is wrong). On
    /// a pack change, or when forced, files that would shadow a pack sound (same name, another media extension) are
    /// removed. Gaps are filled from the legacy folder, never over a pack sound. The credit and manifest documents and
    /// the version file are written when their content differs. Never throws; failures are counted, not raised.
    Report ensureInstalled(bool force);

    /// Main thread, blocking. The installed file for a stock sound name (no extension): "Walkons" first for names
    /// beginning "walkon" (any case), else "Sound FX", then the other one, then the legacy folder; in each the name
    /// with ".wav", then ".mp3". A pack sound whose file is missing or cut is made again first (the whole pack when the
    /// version is not current). Nothing when no file exists.
    std::optional<std::filesystem::path> path(const std::string& name);

    /// Any thread, blocking (reads the file's header). Seconds of an audio file (frames over rate when it opens as
    /// audio, else its container's duration when positive and finite); 0 for anything unreadable and for anything but a
    /// regular file.
    static double duration(const std::filesystem::path& file);
    /// Any thread; compares paths only. True for a path inside "Demo Sounds" or the legacy folder.
    static bool isBuiltInDemoPath(const std::filesystem::path& file);
    /// The place of a stock file below "Demo Sounds" ("Sound FX/air_horn.wav"): its own path below that
    /// folder, or for a file of the legacy folder the sub-folder its name chooses; nothing for other files.
    static std::optional<std::string> relativePathUnderDemoSounds(const std::filesystem::path& file);

    /// "Demo Sounds" under the application-support root (created).
    static std::filesystem::path folder();
    /// Where a sound file of that name belongs: "Walkons" when its stem begins "walkon" (any case), else
    /// "Sound FX", inside "Demo Sounds".
    static std::filesystem::path destinationFor(const std::string& fileName);
    /// The names of every sound of the pack, in pack order.
    std::vector<std::string> soundNames() const;
    /// The version the installed files claim (trimmed), or nothing.
    static std::optional<std::string> installedVersion();

    /// Why this object has stopped making sounds ("cannot write in …/Demo Sounds/Sound FX (Read-only file
    /// system)"), or nothing while the pack's folder takes its files. Any thread.
    std::optional<std::string> writeProblem() const;

private:
    void notifyRefresh();
    const synth::StockSound* find(const std::string& name) const;
    /// With the installation lock held: false (and the problem kept) when the sound folders cannot be written.
    bool canWrite(const std::filesystem::path& root);

    const std::vector<synth::StockSound>& sounds_;
    std::optional<std::string> writeProblem_; // guarded by the installation lock
    std::mutex observersMutex_;
    std::map<int, RefreshObserver> observers_;
    int nextToken_ = 1;
};

} // namespace qv
