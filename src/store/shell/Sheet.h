#pragma once
// Sheet: the sheets, windows and panels the shell shows (ShellState::isShown and setShown). In a header of
// its own, declared without its cases in ShellState.h, so that a new sheet rebuilds only the files that
// name a sheet.

namespace qv {

/// Each case is named as the flag it stands for ("showAEM": the cue effects editor is shown).
enum class Sheet : int {
    showAEM,
    showWaveformStudio,
    showThemes,
    showLog,
    showLibrary,
    showSetup,
    showNewShowSetup,
    showSaveProject,
    showMiniDaw,
    showSystemAudioRecorder,
    showHelp,
    showLayoutManager,
    showMidiMap,
    showUndoHistory,
    showRecoveryBrowser,
    showMissingMedia,
    showAudioPatch,
    stackRenumberSheet,
};

} // namespace qv
