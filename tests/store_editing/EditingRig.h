#pragma once
// The store rig with a known show: four boards of one 6 x 8 page "Main", one empty stack, a clean
// history and no dirty mark; helpers for WAV fixtures and pads of the current page.
#include <QThread>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "model/json/JsonCodec.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/persistence/ProjectDraft.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"

namespace qv::test {

/// The show of the working draft on disk, if there is one.
inline std::optional<ShowSet> draftShow() {
    const auto bundle = ProjectDraft::readBundleFile(ProjectDraft::workingDraftDir() / ProjectDraft::draftFile);
    if (!bundle) return std::nullopt;
    return bundle->show;
}

struct EditingRig : StoreRig {
    /// Starts the store and gives it a blank show.
    AppStore& startBlank() {
        auto& s = start();
        settleDeviceList();
        advance(0.2); // the deferred start-up work
        s.document().setShow(ShowSet::empty("Test Show"));
        s.editing().selectGroup(0);
        s.document().resetHistory();
        s.document().setIsDirty(false);
        settle();
        return s;
    }
    /// Renders and runs the clock in short steps (at most `seconds` of show time) while worker threads get
    /// real time too, until `done` holds; false after 10 s of real time.
    bool until(const std::function<bool()>& done, double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        double shown = 0;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (shown < seconds) {
                advance(0.01);
                shown += 0.01;
            } else {
                settle();
            }
            QThread::usleep(200);
        }
        return true;
    }

    /// Runs the clock until the engine has listed the devices and nothing is being re-read.
    void settleDeviceList() {
        for (int i = 0; i < 80; ++i) {
            advance(0.05);
            store->engine().settleDeviceWork();
            settle();
            if (!store->engine().devicesBusy() && !store->engine().detailedOutputDevices().empty()) return;
        }
    }

    /// A WAV of `seconds` with a constant level per channel (one level: mono). The default sides differ, so
    /// the stereo check leaves the pad alone.
    std::filesystem::path wav(const std::string& relative, double seconds, std::vector<float> levels = {0.5f, 0.2f}) {
        const auto path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::vector<std::vector<float>> planes;
        for (float level : levels)
            planes.emplace_back(std::size_t(seconds * 48000), level);
        writeWav(path, planes, 48000, 16);
        return path;
    }

    const SoundPage page() const { return store->document().currentPage(); }
    Uuid padId(std::size_t i) const { return store->document().currentPage().buttons.at(i).id; }
    SoundButton pad(std::size_t i) const { return store->document().currentPage().buttons.at(i); }
    int undoSteps() const { return store->document().undoDepth(); }
    std::string undoLabel() const { return store->document().undoMenuTitle(); }

    /// Writes a pad of the current page through the store, without history.
    void put(std::size_t i, const std::function<void(SoundButton&)>& edit) {
        auto b = pad(i);
        edit(b);
        store->editing().updateButton(b, false);
        store->document().resetHistory();
        store->document().setIsDirty(false);
    }
};

} // namespace qv::test
