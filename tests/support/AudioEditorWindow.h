#pragma once
// The Audio Editor's window shown over a StoreRig store with a recording preview.
#include "audio_editor/views/MiniDawWindow.h"
#include "shell/theme/ShellStyle.h"
#include "support/AudioEditorRig.h"

#include <QCoreApplication>
#include <QSize>

#include <memory>

namespace qv::test {

/// A shown editor window of `size` over the rig's store with `parts`; `fake` (when given) receives its
/// preview. `styled`: styled as the main window's sheets are.
inline std::unique_ptr<audioeditor::MiniDawWindow> showEditorWindow(StoreRig& rig, audioeditor::MiniDawWindowParts parts,
                                                                    QSize size = {1280, 820},
                                                                    FakeMiniDawPreview** fake = nullptr,
                                                                    bool styled = true) {
    auto preview = std::make_unique<FakeMiniDawPreview>();
    if (fake) *fake = preview.get();
    auto window = std::make_unique<audioeditor::MiniDawWindow>(editorGroups(*rig.store), std::move(preview),
                                                               std::move(parts));
    if (styled) ShellStyle::applyTo(window.get());
    window->resize(size);
    window->show();
    rig.settle();
    QCoreApplication::processEvents();
    return window;
}

} // namespace qv::test
