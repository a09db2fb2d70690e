#pragma once
// An Audio Editor state over a store with a blank show (one 6 x 8 page of empty pads, one empty stack),
// a session whose first channel holds a 1 s tone, the remembered bounce folder and the home folder in
// the rig's own folder, and a save dialog that answers from a script.
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audio_editor/MiniDawExport.h"
#include "platform/audio/AudioFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/document/ShowDocument.h"
#include "store/media/MiniDawBounces.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"
#include "support/AudioEditorRig.h"
#include "support/ScopedEnv.h"
#include "support/TestFiles.h"

namespace qv::aeexporttest {

using namespace audioeditor;
namespace fs = std::filesystem;

/// `home`, made, for $HOME.
inline fs::path madeHome(const fs::path& home) {
    fs::create_directories(home);
    return home;
}

using test::readBytes;

/// Frames and rate of an audio file; {0, 0} when it does not open.
struct FileLength {
    std::int64_t frames = 0;
    double rate = 0;
    double seconds() const { return rate > 0 ? double(frames) / rate : 0; }
};
inline FileLength lengthOf(const fs::path& p) {
    const auto file = audio::AudioFile::openForReading(p);
    if (!file) return {};
    return {file->length(), file->processingFormat().sampleRate()};
}

struct ExportRig : test::AudioEditorRig {
    ExportRig() : home("HOME", madeHome(rig.folder / "home").c_str()) {
        store->document().setShow(ShowSet::empty("Test Show"));
        store->editing().selectGroup(0);
        store->document().resetHistory();
        rig.settle();
        MiniDawSession s = MiniDawSession::blank("Mix");
        s.ensureFourTracks();
        s.tracks[0].clips = {toneClip(1.0, 1.0)};
        state->setSession(s);
        exporter().chooseFile = [this](const BounceSaveRequest& request) -> std::optional<fs::path> {
            asked.push_back(request);
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }

    MiniDawExport& exporter() { return MiniDawExport::of(*state); }

    /// A clip at `start` of `seconds` of a 440 Hz tone at half scale.
    MiniDawClip toneClip(double start, double seconds) {
        const auto path = rig.folder / "tone.wav";
        if (!fs::exists(path)) {
            std::vector<float> tone(48000);
            for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(2 * M_PI * 440 * double(i) / 48000));
            test::writeWav(path, {tone, tone}, 48000, 16);
        }
        return test::fileClip(path, "tone", start, seconds);
    }

    void rename(const std::string& name) {
        MiniDawSession s = state->session();
        s.name = name;
        state->setSession(s);
    }

    /// Lets the running mixdown of `editor` (the rig's own editor when none) end and its result reach it.
    void finish(MiniDawEditorState* editor = nullptr) {
        MiniDawEditorState& s = editor ? *editor : *state;
        MiniDawExport::of(s).waitForMixdown();
        for (int i = 0; i < 200 && s.isBusy; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            MiniDawExport::of(s).waitForMixdown();
        }
        ASSERT_FALSE(s.isBusy) << "the bounce never came back";
    }

    fs::path bounceFolder() const { return QuorvalePaths::appSupport({"MiniDAW", "Bounces"}); }
    SoundPage page() const { return store->document().currentPage(); }
    std::size_t padsWithFiles() const {
        std::size_t n = 0;
        for (const auto& b : page().buttons) n += b.filePath && !b.filePath->empty() ? 1 : 0;
        return n;
    }

    test::ScopedEnv home;
    std::vector<BounceSaveRequest> asked;
    std::deque<std::optional<fs::path>> answers;
};

} // namespace qv::aeexporttest
