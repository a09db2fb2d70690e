#pragma once
// The editor's colours: the shared palette at an opacity, and the few fixed tones of its timeline.
#include "shell/theme/QVChrome.h"

namespace qv::audioeditor {

using qv::tone;

namespace editorTone {
inline const QColor lanesBg{12, 16, 24};
inline const QColor separator{26, 34, 48};
inline const QColor cellBg{20, 26, 36};
} // namespace editorTone

} // namespace qv::audioeditor
