#pragma once
// The store on the dummy device's manual clock (StoreRig) with a small known show, unity gain from a pad
// to the device, and recording stand-ins for the services playback calls (MIDI, video, the media
// library, the window's focus). Pads play constant-level WAV files, so the device's output tells which
// pad sounds and how loud.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QPointer>

#include <cmath>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "platform/audio/AudioGraphEngine.h"
#include "store/core/PlaybackServices.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/StoreRig.h"

namespace qv::test {

struct MidiEvent {
    enum Kind { noteOn, noteOff, panic } kind;
    int channel = 0;
    int note = 0;
    int velocity = 0;
    friend bool operator==(const MidiEvent&, const MidiEvent&) = default;
};

class RecordingMidi final : public PlaybackMidi {
public:
    std::vector<MidiEvent> events;
    std::vector<MidiLearnTarget> armed;
    bool enabled = true; // the master switch
    bool output = true;
    bool input = false;
    int flagApplications = 0;
    bool learning = false;

    bool masterEnabled() const override { return enabled; }
    bool outputEnabled() const override { return enabled && output; }
    bool inputEnabled() const override { return input; }
    void setMasterEnabled(bool on) override { enabled = on; }
    void setInputEnabled(bool on) override { input = on; }
    void setOutputEnabled(bool on) override { output = on; }
    void applyEnableFlags() override {
        if (!enabled) input = false;
        ++flagApplications;
    }
    void sendNoteOn(int c, int n, int v) override { events.push_back({MidiEvent::noteOn, c, n, v}); }
    void sendNoteOff(int c, int n) override { events.push_back({MidiEvent::noteOff, c, n, 0}); }
    void midiPanic() override { events.push_back({MidiEvent::panic}); }
    bool learnWaiting() const override { return learning; }
    void armLearn(const MidiLearnTarget& t) override { armed.push_back(t); }

    int count(MidiEvent::Kind kind) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
};

class RecordingVideo final : public PlaybackVideo {
public:
    std::vector<VideoCueRequest> played;
    int stops = 0;
    bool dsmVisible = false;
    bool deskVisible = false;
    std::vector<VideoSurface> surfaceList;

    bool play(const VideoCueRequest& r) override {
        played.push_back(r);
        return true;
    }
    void stopAll() override { ++stops; }
    bool dsmWindowVisible() const override { return dsmVisible; }
    bool videoDeskVisible() const override { return deskVisible; }
    void openVideoDesk() override { deskVisible = true; }
    void closeVideoDesk() override { deskVisible = false; }
    std::vector<VideoSurface> surfaces() const override { return surfaceList; }
    void observeSurfaces(QObject* context, std::function<void()> changed) override {
        observers.emplace_back(context, std::move(changed));
    }
    /// Tells the observers still there that `surfaceList` changed.
    void announceSurfaces() {
        for (const auto& [context, changed] : observers)
            if (context) changed();
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};

class FakeFocus final : public PlaybackFocus {
public:
    bool typing = false;
    bool searchFocused = false;
    int editsEnded = 0;

    bool isTypingInTextField() const override { return typing; }
    bool isBoardSearchFocused() const override { return searchFocused; }
    void endTextEditing() override {
        typing = false;
        ++editsEnded;
    }
};

struct PlaybackRig : StoreRig {
    static constexpr int kColumns = 4;
    static constexpr int kPads = 12;

    std::shared_ptr<RecordingMidi> midi = std::make_shared<RecordingMidi>();
    std::shared_ptr<RecordingVideo> video = std::make_shared<RecordingVideo>();
    std::shared_ptr<PlainPlaybackLibrary> library = std::make_shared<PlainPlaybackLibrary>();
    std::shared_ptr<FakeFocus> focus = std::make_shared<FakeFocus>();
    /// Set before begin() to give the store another MIDI service than the recording fake.
    std::shared_ptr<PlaybackMidi> midiService;
    TempFolder media;
    AppStore* s = nullptr;

    /// Builds the store, installs the stand-ins, unity gain and the test show: board "A" with one page
    /// "Main" of 12 blank pads in 4 columns, and one empty stack "Main Stack".
    AppStore& begin() {
        services = {midiService ? midiService : std::shared_ptr<PlaybackMidi>(midi), video, library, focus};
        s = &start();
        s->playback().modes().setVolumeNorm(false);
        s->playback().modes().setMasterVolume(1.0f);
        s->playback().modes().setFadeDefault(true, 1.0);
        s->playback().modes().setFadeDefault(false, 1.0);
        ShowSet show;
        show.name = "Test Show";
        show.gridColumns = kColumns;
        SoundGroup board;
        board.letter = "A";
        board.name = "Board A";
        SoundPage page;
        page.name = "Main";
        page.columns = kColumns;
        page.rows = kPads / kColumns;
        page.ensureCapacity();
        board.pages.push_back(std::move(page));
        show.groups.push_back(std::move(board));
        Quorvale stack;
        stack.name = "Main Stack";
        show.stacks = std::vector<Quorvale>{stack};
        s->document().setShow(std::move(show));
        s->stacks().setActiveStackId(stack.id);
        s->stacks().setStackPlayhead(0);
        s->playback().setSelectedButtonId(std::nullopt);
        s->stacks().setSelectedStackStepId(std::nullopt);
        s->stacks().setStackShowMode(true);
        s->view().setWorkspaceMode(WorkspaceMode::board);
        settle();
        hardware->clearCapture();
        midi->events.clear();
        return *s;
    }

    /// A stereo WAV of `seconds` at a constant `level`.
    std::string tone(const std::string& name, float level, double seconds) {
        const auto path = media / name;
        const auto frames = std::size_t(std::llround(seconds * kRate));
        writeWav(path, std::vector<std::vector<float>>(2, std::vector<float>(frames, level)), int(kRate), 32, true);
        return path.string();
    }

    /// The pad in slot `i` of the test page, as the show holds it.
    SoundButton pad(int i) const { return s->document().show().groups[0].pages[0].buttons[std::size_t(i)]; }

    /// Edits the pad in slot `i` and returns it as stored.
    template <class F> SoundButton editPad(int i, F&& edit) {
        s->document().editShow([&](ShowSet& show) { edit(show.groups[0].pages[0].buttons[std::size_t(i)]); });
        return pad(i);
    }

    /// Slot `i` becomes a sound pad playing `path` at unity, titled `title`.
    SoundButton soundPad(int i, const std::string& title, const std::string& path, double seconds) {
        return editPad(i, [&](SoundButton& b) {
            b.title = title;
            b.filePath = path;
            b.duration = seconds;
            b.markOut = seconds;
            b.effects.volume = 1.0f;
        });
    }

    /// Slot `i` becomes a pad playing `seconds` at `level`, already decoded, so a fire starts within the call.
    SoundButton cachedPad(int i, const std::string& title, float level, double seconds) {
        const auto path = tone(title + ".wav", level, seconds);
        cache(path);
        return soundPad(i, title, path, seconds);
    }

    /// Decodes the file into the engine's cache so a fire starts within the call.
    void cache(const std::string& path) {
        s->engine().prefetch({path});
        if (!waitFor([&] { return s->engine().bufferIfCached(path).has_value(); }))
            ADD_FAILURE() << path << " never reached the cache";
    }

    /// The engine looks `path` up as a prefetch does, so a fire or a step knows the file without asking.
    void lookUp(const std::string& path) {
        s->engine().lookUpFiles({path});
        if (!waitFor([&] { return s->engine().knownFile(path).has_value(); }))
            ADD_FAILURE() << path << " was never looked up";
    }

    /// Appends a step for the pad to the test stack.
    StackStep addStep(const SoundButton& pad, StackContinueMode mode = StackContinueMode::stop, double preWait = 0,
                      double postWait = 0) {
        StackStep step;
        step.buttonId = pad.id;
        step.title = pad.title;
        step.continueMode = mode;
        step.preWait = preWait;
        step.postWait = postWait;
        s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.push_back(step); });
        return step;
    }

    /// Level on device channel 0 at `seconds` after the last capture clear.
    float levelAt(double seconds) const {
        const auto c = channel(0);
        const auto i = std::size_t(std::llround(seconds * kRate));
        return i < c.size() ? c[i] : 0.0f;
    }

    /// Frame index of the first sample above `threshold` at or after `from` on channel 0, or -1.
    long firstAbove(float threshold, std::size_t from = 0) const {
        const auto c = channel(0);
        for (std::size_t i = from; i < c.size(); ++i)
            if (std::fabs(c[i]) > threshold) return long(i);
        return -1;
    }
};

/// A test with the rig begun before each case; `s` is its store.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { s = &rig.begin(); }
    PlaybackRig rig;
    AppStore* s = nullptr;
};

} // namespace qv::test
