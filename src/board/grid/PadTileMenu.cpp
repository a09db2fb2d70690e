#include "board/grid/PadTileMenu.h"

#include <QMenu>

#include <array>

#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ShowEditing.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

constexpr std::array<int, 12> kChannelNotes{36, 38, 40, 42, 44, 46, 48, 60, 62, 64, 72, 74};
constexpr std::array<int, 10> kOmniNotes{36, 38, 40, 42, 44, 46, 48, 60, 62, 64};

QString q(const std::string& text) { return QString::fromStdString(text); }

void addMidiMenu(QMenu* menu, AppStore& store, const SoundButton& pad) {
    QMenu* midi = menu->addMenu(QObject::tr("MIDI"));
    const Uuid id = pad.id;
    const std::string title = pad.title.empty() ? "pad" : pad.title;
    midi->addAction(QObject::tr("Learn for this cue…"), [&store, id, title] {
        store.playback().armMidiLearn(MidiLearnTarget::cue(id));
        store.shell().setStatusMessage("MIDI Learn · press controller for " + title);
    });
    QMenu* assign = midi->addMenu(QObject::tr("Assign channel + note"));
    for (int channel = 1; channel <= 16; ++channel) {
        QMenu* ch = assign->addMenu(QObject::tr("Channel %1").arg(channel));
        for (int note : kChannelNotes)
            ch->addAction(QObject::tr("Note %1").arg(note),
                          [&store, id, channel, note] { store.editing().assignMidiChannelNote(id, channel, note); });
    }
    QMenu* omni = assign->addMenu(QObject::tr("Omni channel"));
    for (int note : kOmniNotes)
        omni->addAction(QObject::tr("Note %1").arg(note),
                        [&store, id, note] { store.editing().assignMidiChannelNote(id, 0, note); });
    if (pad.midi && (pad.midi->inNote || pad.midi->inCC)) {
        QAction* mapped = midi->addAction(QObject::tr("Mapped: ") + q(pad.midi->inSummary()));
        mapped->setEnabled(false);
        midi->addAction(QObject::tr("Clear MIDI map"), [&store, id] { store.editing().clearMidiOnButton(id); });
    }
}

} // namespace

QMenu* buildPadTileMenu(AppStore& store, const SoundButton& pad, bool isEmptySlot, QWidget* parent,
                        std::function<void(const Uuid&)> pickFile) {
    auto* menu = new QMenu(parent);
    const Uuid id = pad.id;
    const auto source = store.playback().boardMoveSourceId();
    const bool isMoveSource = source == id;
    const auto selected = store.playback().selectedButtonId();

    menu->addAction(QObject::tr("Play"), [&store, pad] { store.playback().fire(pad); });
    menu->addAction(QObject::tr("Cue Editor…"), [&store, pad] {
        store.playback().setSelectedButtonId(pad.id);
        store.shell().setEditingButton(pad);
        store.shell().setShown(ShellState::Sheet::showAEM, true);
    });
    menu->addAction(QObject::tr("Rename…"), [&store, id] {
        store.playback().setSelectedButtonId(id);
        store.editing().promptRenameButton(id);
    });
    if (!isEmptySlot)
        menu->addAction(isMoveSource ? QObject::tr("Cancel Move") : QObject::tr("Move Cue"),
                        [&store, id] { store.playback().beginBoardMoveMode(id, true); });
    if (source && !isMoveSource)
        menu->addAction(QObject::tr("Cancel Move"), [&store] { store.playback().cancelBoardMoveMode(false); });
    if (!isEmptySlot) {
        QAction* loop = menu->addAction(pad.loop ? QObject::tr("Loop · On ✓") : QObject::tr("Loop · Off"),
                                        [&store, id] { store.editing().toggleButtonLoop(id); });
        loop->setToolTip(QObject::tr("Loop this pad until you stop or clear it (boards only)"));
        const bool secondPress =
            pad.stackSecondPress.value_or(store.playback().padSecondPress() == PadSecondPressAction::stack);
        QAction* second = menu->addAction(secondPress ? QObject::tr("Stack second press · On ✓")
                                                      : QObject::tr("Stack second press · Off"),
                                          [&store, id] { store.editing().toggleButtonStackSecondPress(id); });
        second->setToolTip(QObject::tr("Shows Settings → Playing pad · second press (default On / stack). Toggle to "
                                       "override this pad only; matching Settings clears the override."));
    }
    menu->addSeparator();
    menu->addAction(QObject::tr("Assign Audio File…"), [pickFile, id] {
        if (pickFile) pickFile(id);
    });
    menu->addAction(QObject::tr("Copy"),
                    [&store, id] { store.editing().setClipboard(store.document().show().button(id)); });
    menu->addAction(QObject::tr("Paste"), [&store, id] { store.editing().pasteButton(id); });
    if (selected && *selected != id) {
        const Uuid from = *selected;
        menu->addAction(QObject::tr("Swap with Selected"),
                        [&store, from, id] { store.playback().proposeBoardCueRelocation(from, id); });
    }
    menu->addAction(QObject::tr("Clear"), [&store, id] { store.editing().clearButton(id); });
    menu->addAction(QObject::tr("Insert Placeholder"), [&store, id] { store.media().makePlaceholder(id, "SECTION"); });
    menu->addSeparator();
    addMidiMenu(menu, store, pad);
    menu->addSeparator();
    menu->addAction(QObject::tr("Add to Stack"), [&store, pad] {
        store.playback().setSelectedButtonId(pad.id);
        store.stacks().appendStep(pad);
        store.view().setWorkspaceMode(WorkspaceMode::stacks);
    });
    menu->addSeparator();
    menu->addAction(QObject::tr("Board Settings…"),
                    [&store] { store.shell().setShown(ShellState::Sheet::showSetup, true); });
    return menu;
}

} // namespace qv
