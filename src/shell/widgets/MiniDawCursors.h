#pragma once
// The cursors of clip editing, shared by the trim editor and the audio editor's clips: the trim and
// range-select shapes, and the drawn fade cursors (a fade curve with its end bar, white over a dark halo
// so it reads on the waveforms' dark ground and on light chrome alike). Each is made once on first use.
// Main thread only (QCursor needs the GUI application).
#include <QCursor>
#include <QImage>

namespace qv::MiniDawCursors {

/// The 14 × 14 picture of a fade cursor, hot spot in its middle (7, 7).
QImage makeFadeCursor(bool fadeIn);
/// Made once on first use.
const QCursor& fadeIn();
const QCursor& fadeOut();
/// Trims and crossfade edges: the left-right resize shape.
const QCursor& trim();
/// Range selection: the I-beam.
const QCursor& select();

} // namespace qv::MiniDawCursors
