#pragma once
// The save dialog of a file bounce: it opens in the remembered folder with the proposed name, lists the
// format's files, adds the extension when the operator leaves it out and asks before replacing a file.
#include "audio_editor/MiniDawExport.h"

class QWidget;

namespace qv::audioeditor {

/// A chooser that runs the dialog over `parent` (the active window when null).
BounceFileChooser bounceSaveDialog(QWidget* parent = nullptr);

} // namespace qv::audioeditor
