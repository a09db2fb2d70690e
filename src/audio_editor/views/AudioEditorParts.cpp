/*
 * Connects the editor window to the concrete views and commands of the program. programWindowParts
 * fills a table of factories and functions, makeMiniDawWindow builds a window from such a table
 * and the store's parts, and addAudioEditorParts registers that as a sheet of the shell. The
 * factories receive the editor state when they are called, so filling the table creates no views
 * and needs no open editor.
 */
#include "audio_editor/views/AudioEditorParts.h"

#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawExport.h"
#include "audio_editor/MiniDawImport.h"
#include "audio_editor/MiniDawKeyMonitor.h"
#include "audio_editor/MiniDawScrollMonitor.h"
#include "audio_editor/MiniDawTransport.h"
#include "audio_editor/MiniDawZoom.h"
#include "audio_editor/TimelineScroll.h"
#include "audio_editor/views/BounceSaveDialog.h"
#include "audio_editor/views/MiniDawExportBar.h"
#include "audio_editor/views/MiniDawFadePromptView.h"
#include "audio_editor/views/MiniDawHeaderBar.h"
#include "audio_editor/views/MiniDawInspectorStrip.h"
#include "audio_editor/views/MiniDawProcessorHeaderLabel.h"
#include "audio_editor/views/MiniDawRulerView.h"
#include "audio_editor/views/MiniDawTransportBar.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "shell/theme/TimeText.h"
#include "store/AppStore.h"
#include "store/core/MiniDawPreview.h"
#include "store/shell/Sheet.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>

#include <cmath>
#include <filesystem>

namespace qv {

namespace audioeditor {

QWidget* makeMiniDawWindow(AppStore& store, const MiniDawWindowParts& parts, QWidget* parent) {
    // The store is passed both as its separate parts and as a whole, because the editor state's
    // constructor group asks for each of them. The preview is made anew for each window.
    MiniDawEditorState::Store groups{store.document(), store.files(), store.editing(), store.shell(), store,
                                          store.settings()};
    return new MiniDawWindow(groups, store.makeMiniDawPreview(), parts, parent);
}

namespace {

/// Dropped or chosen files through the editor's one importer.
void addFiles(MiniDawEditorState& state, const std::vector<std::string>& paths, int trackIndex, double at) {
    // The paths arrive as strings and are converted one by one, with their order kept, as the
    // importer takes filesystem paths.
    MiniDawImport::of(state).addFiles(std::vector<std::filesystem::path>(paths.begin(), paths.end()), trackIndex, at);
}

} // namespace

// None of these lambdas captures anything, so the returned table can be copied and used for
// several windows. Entries with a parent argument pass it to the new widget, which ties the
// widget's lifetime to that parent.
MiniDawWindowParts programWindowParts() {
    MiniDawWindowParts parts;
    parts.ruler = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawRulerView(state, parent);
    };
    parts.headerBar = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawHeaderBar(state, parent);
    };
    parts.transportBar = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        auto* bar = new MiniDawTransportBar(state, parent);
        MiniDawBarHooks& hooks = bar->hooks();
        // The hooks run long after this factory has returned, so they hold a plain pointer to the
        // state. The state must therefore still exist whenever the bar calls one of them.
        MiniDawEditorState* editor = &state;
        hooks.toggleSpacePlayback = [editor] { toggleSpacePlayback(*editor); };
        hooks.performCmdF = [editor] { performCmdF(*editor); };
        hooks.selectionLoopSpan = [editor] { return selectionLoopSpan(*editor); };
        // The request goes through the gate rather than straight to applyZoom, so dragging the
        // control is throttled together with Alt+scroll steps.
        hooks.noteZoomAbsolute = [editor](double pps) { MiniDawZoom::of(*editor).noteZoomAbsolute(pps); };
        hooks.addFiles = [editor](const std::vector<std::string>& paths, int trackIndex, double at) {
            addFiles(*editor, paths, trackIndex, at);
        };
        hooks.placeClip = [editor](const ClipPlacement& clip) {
            MiniDawImport::of(*editor).placeClipImmediately(clip.path, clip.trackIndex, clip.at, clip.displayName,
                                                            clip.sourceOffset, clip.durationHint, true);
        };
        hooks.resolveAudioPath = &MiniDawImport::resolveAudioPathIn;
        // The area is looked up on each call, starting at the bar and climbing through its
        // ancestors, so nothing is remembered that could go stale. If no area scrolls sideways,
        // the null result makes holdScrollX do nothing. Holding x repeats the scroll on the next
        // turn, which matters when the content's width is about to change.
        hooks.scrollTimelineTo = [bar](double x) {
            TimelineScroll::holdScrollX(x, TimelineScroll::horizontalScrollView(bar));
        };
        return bar;
    };
    parts.formatTimeCompact = formatTimeCompact;
    parts.inspectorStrip = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawInspectorStrip(state, parent);
    };
    parts.exportBar = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawExportBar(state, parent);
    };
    parts.runBounce = [](MiniDawEditorState& state, BounceDestination destination, BounceRangeMode mode) {
        MiniDawExport& exporter = MiniDawExport::of(state);
        // The save dialog is a default: a chooser that was set beforehand stays in place, and one
        // installed here is used again by later bounces through the same exporter. It must be set
        // before runBounce is called.
        if (!exporter.chooseFile) exporter.chooseFile = bounceSaveDialog();
        exporter.runBounce(destination, mode);
    };
    parts.fadePrompt = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawFadePromptView(state, parent);
    };
    parts.processorLabel = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawProcessorHeaderLabel(state, parent);
    };
    parts.formatTime = formatTimeMinutes;
    parts.keyMonitor = [](MiniDawEditorState& state) -> QObject* {
        auto* monitor = new MiniDawKeyMonitor(state);
        // The monitor is attached to the application object instead of a single widget, so that
        // object must exist by the time this factory is called. The scroll monitor below has the
        // same need.
        monitor->install(QCoreApplication::instance());
        return monitor;
    };
    parts.scrollMonitor = [](MiniDawEditorState& state) -> QObject* {
        return MiniDawScrollMonitor::install(state, QCoreApplication::instance());
    };
    // These entries take the state as an argument and so can be the functions themselves. The
    // transport bar's hooks reach addFiles and performCmdF too, but with the state already bound.
    parts.addFiles = addFiles;
    parts.findCommand = performCmdF;
    parts.copySelectedClip = copySelectedClip;
    parts.cutSelectedClip = cutSelectedClip;
    parts.pasteClipboardAtPlayhead = pasteClipboardAtPlayhead;
    parts.duplicateSelectedAtTrackEnd = duplicateSelectedAtTrackEnd;
    return parts;
}

} // namespace audioeditor

void addAudioEditorParts(ShellParts& parts, audioeditor::MiniDawWindowParts window) {
    // The table is captured by value because the sheet factory outlives this call. Each opening of
    // the sheet then builds a new window from that same copy, and later changes to the caller's
    // table have no effect on it.
    parts.sheets[ShellState::Sheet::showMiniDaw] = [window](AppStore& store, QWidget* parent) -> QWidget* {
        return audioeditor::makeMiniDawWindow(store, window, parent);
    };
}

} // namespace qv
