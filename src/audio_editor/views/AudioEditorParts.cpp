#include "audio_editor/views/AudioEditorParts.h"

#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawImport.h"
#include "audio_editor/MiniDawKeyMonitor.h"
#include "audio_editor/MiniDawScrollMonitor.h"
#include "audio_editor/views/MiniDawProcessorHeaderLabel.h"
#include "audio_editor/views/MiniDawRulerView.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "store/AppStore.h"
#include "store/editing/MiniDawPreview.h"

#include <QCoreApplication>

namespace qv {

namespace audioeditor {

QWidget* makeMiniDawWindow(AppStore& store, const MiniDawWindowParts& parts, QWidget* parent) {
    MiniDawEditorState::Store groups{store.document(), store.files(), store.editing(), store.shell(), store};
    return new MiniDawWindow(groups, store.makeMiniDawPreview(), parts, parent);
}

MiniDawWindowParts programWindowParts() {
    MiniDawWindowParts parts;
    parts.ruler = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawRulerView(state, parent);
    };
    parts.processorLabel = [](MiniDawEditorState& state, QWidget* parent) -> QWidget* {
        return new MiniDawProcessorHeaderLabel(state, parent);
    };
    parts.formatTime = formatTime;
    parts.keyMonitor = [](MiniDawEditorState& state) -> QObject* {
        auto* monitor = new MiniDawKeyMonitor(state);
        monitor->install(QCoreApplication::instance());
        return monitor;
    };
    parts.scrollMonitor = [](MiniDawEditorState& state) -> QObject* {
        return MiniDawScrollMonitor::install(state, QCoreApplication::instance());
    };
    parts.addFiles = [](MiniDawEditorState& state, const std::vector<std::string>& paths, int trackIndex, double at) {
        // One importer per editor: its background imports land on the editor's clips by id.
        auto* import = state.findChild<MiniDawImport*>(QString(), Qt::FindDirectChildrenOnly);
        if (!import) import = new MiniDawImport(state, &state);
        import->addFiles(std::vector<std::filesystem::path>(paths.begin(), paths.end()), trackIndex, at);
    };
    parts.findCommand = performCmdF;
    parts.copySelectedClip = copySelectedClip;
    parts.cutSelectedClip = cutSelectedClip;
    parts.pasteClipboardAtPlayhead = pasteClipboardAtPlayhead;
    parts.duplicateSelectedAtTrackEnd = duplicateSelectedAtTrackEnd;
    return parts;
}

} // namespace audioeditor

void addAudioEditorParts(ShellParts& parts, audioeditor::MiniDawWindowParts window) {
    parts.sheets[ShellState::Sheet::showMiniDaw] = [window](AppStore& store, QWidget* parent) -> QWidget* {
        return audioeditor::makeMiniDawWindow(store, window, parent);
    };
}

} // namespace qv
