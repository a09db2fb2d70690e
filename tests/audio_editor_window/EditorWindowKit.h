#pragma once
// The editor's window over a StoreRig store and a recording preview, with hooks that record what the
// window hands on (files, bounces, filters made and gone).
#include <QApplication>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_editor/views/MiniDawWindow.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorWindow.h"
#include "support/FakeMiniDawPreview.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"

namespace qv::aewindowtest {

using namespace audioeditor;

struct Bounced {
    BounceDestination destination;
    BounceRangeMode mode;
};

/// Counts the filters alive.
struct Monitors {
    int alive = 0;
    int made = 0;
};

class CountedFilter : public QObject {
public:
    explicit CountedFilter(Monitors& m) : m_(m) {
        ++m_.alive;
        ++m_.made;
    }
    ~CountedFilter() override { --m_.alive; }

private:
    Monitors& m_;
};

struct EditorWindowRig : test::GuiFirst, test::StoreRig {
    EditorWindowRig() { start(); }
    // A closed editor lets go of its filters later; they count into this rig, so they go first.
    ~EditorWindowRig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    MiniDawEditorState::Store groups() { return test::editorGroups(*store); }

    /// Parts that record; `bounce` false leaves the bounce hook out.
    MiniDawWindowParts recordingParts(bool bounce = true) {
        MiniDawWindowParts parts;
        parts.addFiles = test::recordAddedFiles(added);
        if (bounce) {
            parts.runBounce = [this](MiniDawEditorState&, BounceDestination d, BounceRangeMode m) {
                bounced.push_back({d, m});
            };
        }
        parts.keyMonitor = [this](MiniDawEditorState&) -> QObject* { return new CountedFilter(keys); };
        parts.scrollMonitor = [this](MiniDawEditorState&) -> QObject* { return new CountedFilter(scrolls); };
        return parts;
    }

    /// A shown window of `size`, its preview kept in `preview`.
    std::unique_ptr<MiniDawWindow> makeWindow(QSize size = {1280, 820}, bool bounce = true) {
        return makeWindow(size, recordingParts(bounce));
    }
    std::unique_ptr<MiniDawWindow> makeWindow(QSize size, MiniDawWindowParts parts) {
        return test::showEditorWindow(*this, std::move(parts), size, &preview);
    }

    /// A clip of `seconds` at `start` on a file that exists.
    MiniDawClip clip(const std::string& name, double start, double seconds) {
        const auto path = folder / (name + ".wav");
        if (!std::filesystem::exists(path)) test::writeWav(path, {std::vector<float>(480, 0.f)}, 48000, 16);
        return test::fileClip(path, name, start, seconds);
    }

    /// Four channels with clips, in the store, as the editor loads it on appear.
    void fourChannelsOfClips() {
        MiniDawSession s = MiniDawSession::blank("Halftime mix");
        s.ensureFourTracks();
        s.tracks[0].name = "Crowd bed";
        s.tracks[0].clips = {clip("crowd roar", 0, 9), clip("crowd chant", 11, 6)};
        s.tracks[1].name = "Stingers";
        s.tracks[1].clips = {clip("horn hit", 2, 1.5), clip("drum fill", 6, 2.5), clip("horn hit 2", 14, 1.5)};
        s.tracks[2].name = "Music";
        s.tracks[2].clips = {clip("walk-on theme", 1, 15)};
        s.tracks[2].volume = 0.5;
        s.tracks[3].name = "Voice";
        s.tracks[3].clips = {clip("PA welcome", 3, 5)};
        s.tracks[3].pan = -0.4;
        store->document().setMiniDawSession(s);
    }

    std::vector<test::AddedFiles> added;
    std::vector<Bounced> bounced;
    Monitors keys;
    Monitors scrolls;
    test::FakeMiniDawPreview* preview = nullptr;
};

} // namespace qv::aewindowtest
