#pragma once
// The Audio Editor's bars over a real store on the dummy backend's manual clock, with a preview that
// records what it is asked; fixture WAVs and a wait for worker results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio_editor/MiniDawEditorState.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/AudioEditorRig.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/TestFiles.h"
#include "support/ViewImages.h"

namespace qv::barstest {

namespace fs = std::filesystem;
using audioeditor::MiniDawEditorState;

/// A stereo 48 kHz WAV of a `hz` sine whose level swells from 0.1 to 0.9 and back over its length.
inline fs::path swellingSine(const fs::path& path, double seconds, double hz = 3) {
    const int rate = 48000;
    const auto frames = std::size_t(seconds * rate);
    std::vector<std::vector<float>> planes(2, std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double level = 0.1 + 0.8 * std::sin(M_PI * t / seconds);
        planes[0][i] = planes[1][i] = float(level * std::sin(2 * M_PI * hz * t * 40));
    }
    test::writeWav(path, planes, rate, 16);
    return path;
}

using qv::test::settleUntil;

struct EditorRig : test::AudioEditorRig {
    EditorRig() : test::AudioEditorRig(MiniDawSession::blank("Night Mix")) {
        ShellStyle::applyToApplication(test::guiApp());
    }

    void editSession(const std::function<void(MiniDawSession&)>& edit) {
        MiniDawSession s = state->session();
        edit(s);
        state->setSession(std::move(s));
        settle();
    }
};

} // namespace qv::barstest
