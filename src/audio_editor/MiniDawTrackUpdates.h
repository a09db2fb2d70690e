#pragma once
// The one path by which the Audio Editor's header cells and channel strip change a channel: the change is
// pushed to the preview at once, written into the working session (at once or a loop turn later), and
// recorded as one undo step per channel and gesture. The fader, pan and channel-gain setters, the EQ
// presets and the preview restart after a change of the mix are built on it. One per editor state
// (`of`), so a restart scheduled from the header and one from the strip are the same. Main thread only.
#include "audio_editor/MiniDawEditorState.h"
#include "model/audio_editor/MiniDawTrackEdit.h"
#include "store/core/EngineFwd.h"

#include <QObject>

#include <functional>
#include <string>
#include <string_view>

namespace qv::audioeditor {

class MiniDawTrackUpdates : public QObject {
    Q_OBJECT
public:
    using Mutation = std::function<void(MiniDawTrack&)>;

    static constexpr double kPreviewReapplyDelay = 0.05;
    static constexpr const char* kUndoLabel = "Audio Editor · track";

    /// The editor's track updates, made on first use and owned by the state.
    static MiniDawTrackUpdates& of(MiniDawEditorState& state);

    /// Changes channel `index` with `mutation`. `liveEQOnly`: the live pushes carry the change, the
    /// preview is not restarted; `refreshStrip`: the strip is rebuilt at once; `commitNow`: written now
    /// rather than a turn later (only for a live change without a strip rebuild). The EQ, imaging and
    /// dynamics of the changed channel reach the preview first. The mutation runs on the channel as it
    /// is when the session is written. An index outside the tracks changes nothing.
    void updateTrack(int index, bool liveEQOnly, bool refreshStrip, bool commitNow, Mutation mutation);

    /// The channel fader at `dB` (-60…+6; not a number: ignored).
    void setVolumeQuiet(int index, double dB);
    /// The channel pan (-1…+1; not a number: ignored).
    void setPanQuiet(int index, double pan);
    /// The channel gain before the fader at `dB` (-60…+12; not a number: ignored).
    void setChannelGainQuiet(int index, double dB);
    /// One of the EQ presets by name ("Flat" for any other), with a strip rebuild.
    void applyEQPreset(std::string_view name, int track);

    /// While the preview plays, restarts it from the playhead 0.05 s from now with the session as it
    /// is then; a pending restart is replaced.
    void schedulePreviewReapply();
    bool reapplyPending() const { return bool(reapplyWork_); }

private:
    explicit MiniDawTrackUpdates(MiniDawEditorState& state);

    bool validIndex(int index) const;
    using UndoAt = MiniDawEditorState::UndoAt;
    /// Writes the mutated channel into the current session as the channel's undo step `key`; false when
    /// that changes nothing.
    bool write(int index, const Mutation& mutation, const std::string& key, UndoAt when);
    /// A level change on a channel that was silent: its players were at 0 and cannot be rescaled.
    void rescaleOrReapply(int index, double oldGain, double newGain);

    MiniDawEditorState& state_;
    engine::WorkItemPtr reapplyWork_;
};

} // namespace qv::audioeditor
