#include "audio_editor/MiniDawTrackUpdates.h"

#include "store/core/ViewServices.h"
#include "store/core/MiniDawPreview.h"

#include <QMetaObject>

#include <cmath>

namespace qv::audioeditor {

MiniDawTrackUpdates& MiniDawTrackUpdates::of(MiniDawEditorState& state) {
    if (auto* existing = state.findChild<MiniDawTrackUpdates*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new MiniDawTrackUpdates(state);
}

MiniDawTrackUpdates::MiniDawTrackUpdates(MiniDawEditorState& state) : QObject(&state), state_(state) {}

bool MiniDawTrackUpdates::validIndex(int index) const {
    return index >= 0 && index < int(state_.session().tracks.size());
}

bool MiniDawTrackUpdates::write(int index, const Mutation& mutation, const std::string& key, UndoAt when) {
    MiniDawSession session = state_.session();
    mutation(session.tracks[std::size_t(index)]);
    if (session == state_.session()) return false;
    // The change handler takes this back instead of rebuilding the strip under the operator's hand; an
    // unchanged session never reaches the handler, so it must not be counted.
    ++state_.processorQuiet.skips;
    state_.writeEdit(std::move(session), kUndoLabel, key, when);
    return true;
}

void MiniDawTrackUpdates::updateTrack(int index, bool liveEQOnly, bool refreshStrip, bool commitNow, Mutation mutation) {
    if (!validIndex(index) || !mutation) return;
    MiniDawTrack t = state_.session().tracks[std::size_t(index)];
    mutation(t);
    MiniDawPreview& preview = state_.preview();
    preview.setTrackEQ(index, t.eq);
    preview.setTrackImaging(index, t.imaging);
    preview.setTrackDynamics(index, t.dynamics);

    const std::string key = "daw-track-" + t.id.string();
    const auto outcome = MiniDawTrackEdit::outcome(liveEQOnly, refreshStrip, commitNow);
    if (outcome == MiniDawTrackEdit::Write::quietDeferred) {
        // Applied to the channel as it is then, so a change made in between is kept. Its step waits a
        // further turn, behind the steps of the writes made in between, which hold the session from
        // before the gesture.
        QMetaObject::invokeMethod(
            this,
            [this, index, key, mutation = std::move(mutation)] {
                if (validIndex(index)) write(index, mutation, key, UndoAt::nextTurn);
            },
            Qt::QueuedConnection);
        return;
    }

    if (refreshStrip) {
        ++state_.bottomChromeEpoch;
        emit state_.bottomChromeChanged();
        state_.touch();
    }
    // The step waits for the next turn: the event's other writes, a deferred one among them, record first.
    if (write(index, mutation, key, UndoAt::nextTurn) && outcome == MiniDawTrackEdit::Write::full)
        schedulePreviewReapply();
}

void MiniDawTrackUpdates::rescaleOrReapply(int index, double oldGain, double newGain) {
    if (oldGain > MiniDawTrackEdit::silentGain) {
        state_.preview().scaleTrackPlayers(index, float(newGain / oldGain));
    } else {
        // Players at 0 stay at 0 whatever they are multiplied by: plan them anew from the level the
        // session holds when the restart runs.
        schedulePreviewReapply();
    }
}

void MiniDawTrackUpdates::setVolumeQuiet(int index, double dB) {
    if (!validIndex(index)) return;
    const auto gain = MiniDawTrackEdit::faderGain(dB);
    if (!gain) return;
    const double old = state_.session().tracks[std::size_t(index)].volume;
    const double next = *gain;
    rescaleOrReapply(index, old, next);
    updateTrack(index, true, false, true, [next](MiniDawTrack& track) { track.volume = next; });
}

void MiniDawTrackUpdates::setPanQuiet(int index, double pan) {
    if (!validIndex(index)) return;
    const auto p = MiniDawTrackEdit::clampPan(pan);
    if (!p) return;
    state_.preview().setTrackPan(index, *p);
    updateTrack(index, true, false, true, [p = *p](MiniDawTrack& track) { track.pan = p; });
}

void MiniDawTrackUpdates::setChannelGainQuiet(int index, double dB) {
    if (!validIndex(index)) return;
    const auto c = MiniDawTrackEdit::clampChannelGain(dB);
    if (!c) return;
    const double old = MiniDawTrackEdit::channelGainLinear(state_.session().tracks[std::size_t(index)].channelGainDB);
    const double next = MiniDawTrackEdit::channelGainLinear(*c);
    rescaleOrReapply(index, old, next);
    updateTrack(index, true, false, true, [c = *c](MiniDawTrack& track) { track.channelGainDB = c; });
}

void MiniDawTrackUpdates::applyEQPreset(std::string_view name, int track) {
    std::string preset(name);
    updateTrack(track, true, true, false,
                [preset](MiniDawTrack& t) { MiniDawTrackEdit::applyEqPreset(t.eq, preset); });
}

void MiniDawTrackUpdates::schedulePreviewReapply() {
    if (!state_.preview().isPlaying()) return;
    reapplyWork_ = state_.store.services.after(kPreviewReapplyDelay, [this] {
        reapplyWork_.reset();
        state_.preview().reapplyMix(state_.session());
    });
}

} // namespace qv::audioeditor
