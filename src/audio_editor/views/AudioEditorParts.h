#pragma once
// The Audio Editor's piece of the main window: its window as the content of the "Audio Editor" sheet,
// made afresh (with a new preview) each time the sheet opens.
#include "audio_editor/views/MiniDawWindowParts.h"
#include "shell/ShellParts.h"

namespace qv {

class AppStore;

namespace audioeditor {
/// The editor's window over `store`, with what the program offers for its bars and commands.
QWidget* makeMiniDawWindow(AppStore& store, const MiniDawWindowParts& parts, QWidget* parent);
/// Everything the program has for the window: its bars, ruler, filters and commands.
MiniDawWindowParts programWindowParts();
} // namespace audioeditor

void addAudioEditorParts(ShellParts& parts, audioeditor::MiniDawWindowParts window = audioeditor::programWindowParts());

} // namespace qv
