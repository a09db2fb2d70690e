#pragma once
// An Audio Editor state over a real store on the manual clock, with a preview that records what it is
// asked; the clock moves only when a test says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include <memory>

#include "audio_editor/MiniDawEditorState.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"

namespace qv::zoomtest {

using audioeditor::MiniDawEditorState;

struct EditorRig : test::AudioEditorRig {
    ~EditorRig() {
        delete state->scrollMonitor.data();
        state.reset();
        rig.settle();
    }

    /// Moves the store clock without rendering audio (deferred work comes due).
    void tick(double seconds) {
        rig.clock->advance(seconds);
        rig.settle();
    }
    /// A session with one clip on the first channel from `start` for `duration` seconds.
    void withClip(double start, double duration) {
        MiniDawSession s = state->session();
        MiniDawClip clip;
        clip.name = "Take";
        clip.filePath = "/tmp/take.wav";
        clip.timelineStart = start;
        clip.duration = duration;
        s.tracks[0].clips.push_back(clip);
        state->setSession(s);
    }
};

/// A scroll area whose content follows the editor's timeline width, as the layout's does.
struct Timeline {
    QScrollArea area;
    QWidget* content = new QWidget;
    explicit Timeline(MiniDawEditorState& state) {
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setWidget(content);
        area.setWidgetResizable(false);
        area.setFrameShape(QFrame::NoFrame);
        const auto fit = [&state, this] {
            content->resize(int(std::ceil(std::max(state.timelineSeconds() * state.pixelsPerSecond, 1000.0))), 100);
        };
        fit();
        QObject::connect(&state, &MiniDawEditorState::changed, content, fit);
        area.resize(1000, 120);
        area.show();
    }
    int viewportWidth() const { return area.viewport()->width(); }
    int x() const { return area.horizontalScrollBar()->value(); }
};

} // namespace qv::zoomtest
