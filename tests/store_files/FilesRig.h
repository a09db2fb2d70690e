#pragma once
// Show files for the store's file tests: tones to put on pads, shows written as documents, and what a
// test reads back (files, snapshots, pad paths, sound on the device).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/StoreRig.h"

namespace qv::filestest {

namespace fs = std::filesystem;

/// A stereo WAV of `seconds` at a steady level: any pad on it is audible.
inline fs::path tone(const fs::path& p, double seconds = 1.0, float level = 0.5f) {
    fs::create_directories(p.parent_path());
    test::writeWav(p, std::vector<std::vector<float>>(2, std::vector<float>(std::size_t(48000 * seconds), level)),
                   48000, 16);
    return p;
}

/// A blank show whose first page's first pads play `paths`.
inline ShowSet showWithPads(const std::string& name, const std::vector<std::string>& paths) {
    ShowSet s = ShowSet::empty(name);
    auto& pads = s.groups[0].pages[0].buttons;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        pads[i].kind = ButtonKind::sound;
        pads[i].title = "Pad " + std::to_string(i + 1);
        pads[i].filePath = paths[i];
    }
    return s;
}

/// Turns the event loop until the status line holds `text` (media counts join it from off the main thread).
inline void settleUntilSaid(AppStore& store, const std::string& text) {
    EXPECT_TRUE(test::settleUntil([&] { return store.shell().statusMessage().find(text) != std::string::npos; }))
        << store.shell().statusMessage();
}

/// Turns the event loop until the open project sheet's media are counted.
inline void settleUntilCounted(AppStore& store) {
    EXPECT_TRUE(test::settleUntil([&] {
        const auto& model = store.files().project().saveProjectModel();
        return model && model->mediaSummary != ProjectSave::kCountingMedia;
    }));
}

/// A disk that stops answering until let go, for the store's media probe (every file found waits there)
/// or an open's read.
class HeldProbe {
public:
    ~HeldProbe() { release(); }
    std::function<void()> hold() const {
        return [open = open_] { open.wait(); };
    }
    ProjectPackage::MediaResolver probe() const {
        return [open = open_](const std::string& path) {
            open.wait();
            return MediaIntegrity::unplayableReason(path);
        };
    }
    void release() {
        if (!released_) gate_.set_value();
        released_ = true;
    }

private:
    std::promise<void> gate_;
    std::shared_future<void> open_ = gate_.get_future().share();
    bool released_ = false;
};

inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline fs::path writeShow(const fs::path& p, const ShowSet& s) {
    writeText(p, *json::encodePretty(s).text);
    return p;
}

inline std::string readText(const fs::path& p) {
    std::string text;
    readWholeFile(p, text);
    return text;
}

inline ShowSet readShow(const fs::path& p) {
    auto decoded = json::decodeText<ShowSet>(readText(p));
    EXPECT_TRUE(decoded) << p << ": " << decoded.error;
    return decoded.value.value_or(ShowSet{});
}

/// The stored paths of the first page's pads that have one, in order.
inline std::vector<std::string> padPaths(const ShowSet& s) {
    std::vector<std::string> out;
    for (const auto& b : s.groups[0].pages[0].buttons)
        if (b.filePath && !b.filePath->empty()) out.push_back(*b.filePath);
    return out;
}

/// Recovery snapshots whose names carry `reason`.
inline std::vector<fs::path> snapshots(const test::StoreRig& rig, const std::string& reason) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rig.workingDraftFolder() / "Recovery", ec)) {
        const auto name = e.path().filename().string();
        if (name.rfind("recovery-", 0) == 0 && name.find("-" + reason) != std::string::npos) out.push_back(e.path());
    }
    return out;
}

/// The file names in a folder (hidden ones too), sorted.
inline std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

/// Root-mean-square level of the last `frames` samples the device received on channel 0.
inline double recentLevel(const test::StoreRig& rig, std::size_t frames) {
    const auto ch = rig.channel(0);
    const std::size_t n = std::min(frames, ch.size());
    double sum = 0;
    for (std::size_t i = ch.size() - n; i < ch.size(); ++i)
        sum += double(ch[i]) * ch[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

/// Starts a 4 s tone on the engine and waits until it sounds.
inline void playBed(test::StoreRig& rig) {
    SoundButton pad;
    pad.title = "Bed";
    pad.filePath = tone(rig.folder / "bed.wav", 4.0).string();
    pad.effects.volume = 1;
    rig.store->engine().play(pad, true);
    // The decode runs on the engine's cache queue; on a busy machine one wait's deadline may pass first.
    bool sounding = false;
    for (int i = 0; i < 15 && !sounding; ++i)
        sounding = rig.waitFor([&] { return rig.store->engine().voices().size() == 1; });
    EXPECT_TRUE(sounding);
}

/// Changes the show the way an edit does: undo step, then dirty.
inline void rename(AppStore& store, const std::string& name) {
    store.document().registerUndo("Rename show");
    store.document().editShow([&](ShowSet& s) { s.name = name; });
    store.document().markShowChanged();
}

} // namespace qv::filestest
