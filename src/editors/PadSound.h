#pragma once
// What the pad editors (the Cue Editor and the waveform studio) read of a pad's file and its sounding
// voice, once for both: the measured length, the whole-file waveform, and the playhead over the file.
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "model/SoundButton.h"
#include "model/WaveformPeaks.h"

namespace qv {

class LiveSound;

namespace pad_sound {

/// The file's length when it is known (above 0). A file missing right now measures 0: that is no length,
/// so the pad keeps what it knew and plays again once the media returns.
std::optional<double> measuredDuration(const LiveSound& live, const SoundButton& pad);
/// An unknown duration (0 or less) measured; an unset mark out takes it. False when nothing changed.
bool hydrateDuration(const LiveSound& live, SoundButton& pad);
/// Before a fire from an editor: an unset mark out, or one not after the mark in, becomes the file's end
/// (left unset while the length is unknown, rather than 0 s).
void repairMarksForPlay(SoundButton& pad);
/// What another editor of the same pad owns while this one is open: marks, fades, envelope, loop.
void takeTrim(SoundButton& into, const SoundButton& from);
/// The playhead over the whole file, 0…1: 0 while the pad is silent or its length unknown.
double fullFileProgress(const LiveSound& live, const SoundButton& pad);

/// Loads a file's whole-file waveform: a cached overview at once, then the overview (or, failing that,
/// 16384-bucket peaks) from a worker. Only the latest request is applied, and none after `context` is gone.
class PeaksLoader {
public:
    void load(const LiveSound& live, const SoundButton& pad, QObject* context,
              std::function<void(WaveformPeaksPtr)> apply);

private:
    int request_ = 0;
};

} // namespace pad_sound
} // namespace qv
