#pragma once
// The drawn fade cursors shared by the trim editor and the audio editor's clips: a fade curve with its
// end bar, white over a dark halo so it reads on the waveforms' dark ground and on light chrome alike.
// Main thread only (QCursor needs the GUI application).
#include <QCursor>
#include <QImage>

namespace qv::MiniDawCursors {

/// The 14 × 14 picture of a fade cursor, hot spot in its middle (7, 7).
QImage makeFadeCursor(bool fadeIn);
/// Made once on first use.
const QCursor& fadeIn();
const QCursor& fadeOut();

} // namespace qv::MiniDawCursors
