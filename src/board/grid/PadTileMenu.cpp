/*
 * Builds a new context menu for one pad from the state at the moment of the call. Which entries
 * appear, their titles and their ticks are fixed then and do not follow later changes while the
 * menu is open. Nothing in the stores is changed by building; each entry's lambda does its work
 * when triggered. The lambdas hold the stores by reference, so these must outlive the menu, but
 * copy the pad's id or value, so the pad passed in need not. The colour and MIDI submenus are
 * filled by helpers that follow the same rule.
 */
#include "board/grid/PadTileMenu.h"

#include <QMenu>

#include <array>

#include "shell/menus/MenuText.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/widgets/PadSwatchIcon.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace {

constexpr std::array<int, 12> kChannelNotes{36, 38, 40, 42, 44, 46, 48, 60, 62, 64, 72, 74};
constexpr std::array<int, 10> kOmniNotes{36, 38, 40, 42, 44, 46, 48, 60, 62, 64};

QString q(const std::string& text) { return QString::fromStdString(text); }

template <class F> QAction* add(QMenu* menu, const QString& title, F&& run) {
    // The menu is the connection's context object, so the lambda is dropped together with the menu
    // it belongs to.
    QAction* action = addMenuItem(menu, title);
    QObject::connect(action, &QAction::triggered, menu, std::forward<F>(run));
    return action;
}

void addMidiMenu(QMenu* menu, Playback& playback, ShellState& shell, ShowEditing& editing, const SoundButton& pad) {
    QMenu* midi = addSubmenu(menu, QObject::tr("MIDI"));
    const Uuid id = pad.id;
    // An untitled pad still needs a word at the end of the status message below.
    const std::string title = pad.title.empty() ? "pad" : pad.title;
    add(midi, QObject::tr("Learn for this cue…"), [&playback, &shell, id, title] {
        // Arming comes first, so whileMidiLearnWaits is called when the learn is already armed.
        playback.midiLearn().armMidiLearn(MidiLearnTarget::cue(id));
        shell.setStatusMessage("MIDI Learn · press controller for " + title,
                               playback.midiLearn().whileMidiLearnWaits());
    });
    QMenu* assign = addSubmenu(midi, QObject::tr("Assign channel + note"));
    // Channels are passed on as shown, 1 to 16, which leaves 0 free for the omni entries below.
    // With 12 notes each, this makes 192 actions.
    for (int channel = 1; channel <= 16; ++channel) {
        QMenu* ch = addSubmenu(assign, QObject::tr("Channel %1").arg(channel));
        for (int note : kChannelNotes)
            add(ch, QObject::tr("Note %1").arg(note),
                [&editing, id, channel, note] { editing.assignMidiChannelNote(id, channel, note); });
    }
    QMenu* omni = addSubmenu(assign, QObject::tr("Omni channel"));
    // Channel 0 stands for omni in assignMidiChannelNote.
    for (int note : kOmniNotes)
        add(omni, QObject::tr("Note %1").arg(note),
            [&editing, id, note] { editing.assignMidiChannelNote(id, 0, note); });
    // The same test as the tile's MIDI icon: a midi value with neither a note nor a controller
    // counts as unmapped. The summary entry is disabled because it only informs.
    if (pad.midi && (pad.midi->inNote || pad.midi->inCC)) {
        QAction* mapped = addMenuItem(midi, QObject::tr("Mapped: ") + q(pad.midi->inSummary()));
        mapped->setEnabled(false);
        add(midi, QObject::tr("Clear MIDI map"), [&editing, id] { editing.clearMidiOnButton(id); });
    }
}

/// The theme's swatches and Default, the pad's own ticked.
void addColorMenu(QMenu* menu, const ShowDocument& document, ShowEditing& editing, const SoundButton& pad) {
    QMenu* colors = addSubmenu(menu, QObject::tr("Color"));
    const BoardTheme theme = document.theme();
    const Uuid id = pad.id;
    const qreal dpr = menu->devicePixelRatioF();
    // An rgb without a value means Default and clears the pad's own colour. The helper captures by
    // reference because it runs only within this function, while the action's lambda outlives it
    // and so copies id and rgb.
    const auto choice = [&](const QString& name, std::optional<std::uint32_t> rgb, const QColor& shown) {
        // The mask drops the override's top byte: 0xFF3366CC becomes 0x3366CC and ticks the swatch
        // of that value. The swatch side is not masked, so its top byte has to be zero to match.
        // Default is ticked only when the pad has no override.
        const bool current = rgb ? pad.colorOverride && (*pad.colorOverride & 0xFFFFFFu) == *rgb : !pad.colorOverride;
        QAction* a = add(colors, current ? name + " ✓" : name, [&editing, id, rgb] { editing.setButtonColor(id, rgb); });
        a->setIcon(padSwatchIcon(shown, !rgb, 14, dpr));
    };
    choice(QObject::tr("Default"), std::nullopt, themeColor(theme.btnIdle));
    colors->addSeparator();
    // An override that equals no swatch leaves the whole submenu without a tick.
    for (const PadSwatch& swatch : theme.padSwatches())
        choice(QString::fromUtf8(swatch.name.data(), qsizetype(swatch.name.size())), swatch.rgb, themeColor(swatch.rgb));
}

} // namespace

QMenu* buildPadTileMenu(Playback& playback, const ShowDocument& document, ShellState& shell, MediaOps& media,
                        ShowEditing& editing, CueStacks& stacks, ViewServices& services, const SoundButton& pad,
                        bool isEmptySlot, QWidget* parent, std::function<void(const Uuid&)> pickFile) {
    // A parent, when given, owns the menu and deletes it along with itself; each call adds another
    // menu.
    auto* menu = new QMenu(parent);
    const Uuid id = pad.id;
    const auto source = playback.boardMove().boardMoveSourceId();
    // False when no move is under way, since an empty optional equals no id.
    const bool isMoveSource = source == id;
    const auto selected = playback.selectedButtonId();

    add(menu, QObject::tr("Play"), [&services, id] { services.perform(ShowCommand::fire(id)); });
    add(menu, QObject::tr("Cue Editor…"), [&shell, id] { shell.openCueEditor(id); });
    // Renaming also makes this pad the selected one, before the prompt is asked for.
    add(menu, QObject::tr("Rename…"), [&playback, &editing, id] {
        playback.setSelectedButtonId(id);
        editing.promptRenameButton(id);
    });
    if (!isEmptySlot)
        add(menu, isMoveSource ? QObject::tr("Cancel Move") : QObject::tr("Move Cue"),
            [&playback, id] { playback.boardMove().beginBoardMoveMode(id, true); });
    // While another pad is being moved, the move can be cancelled from this pad too, even from an
    // empty slot. The source is left out, as its own entry above already carries this title.
    if (source && !isMoveSource)
        add(menu, QObject::tr("Cancel Move"), [&playback] { playback.boardMove().cancelBoardMoveMode(false); });
    if (!isEmptySlot) {
        QAction* loop = add(menu, pad.loop ? QObject::tr("Loop · On ✓") : QObject::tr("Loop · Off"),
                            [&editing, id] { editing.toggleButtonLoop(id); });
        loop->setToolTip(QObject::tr("Loop this pad until you stop or clear it (boards only)"));
        // The pad's own choice wins over the setting: without one, a setting of stack shows On,
        // while a stored false shows Off whatever the setting says.
        const bool secondPress =
            pad.stackSecondPress.value_or(playback.modes().padSecondPress() == PadSecondPressAction::stack);
        QAction* second =
            add(menu, secondPress ? QObject::tr("Stack second press · On ✓") : QObject::tr("Stack second press · Off"),
                [&editing, id] { editing.toggleButtonStackSecondPress(id); });
        second->setToolTip(QObject::tr("Shows Settings → Playing pad · second press (default On / stack). Toggle to "
                                       "override this pad only; matching Settings clears the override."));
    }
    addColorMenu(menu, document, editing, pad);
    menu->addSeparator();
    add(menu, QObject::tr("Assign Audio File…"), [pickFile, id] {
        // Calling an empty std::function throws, so without a file picker the entry does nothing.
        if (pickFile) pickFile(id);
    });
    // The pad is looked up by id when the entry is triggered, so the clipboard gets its state at
    // that time, not the one the menu was built from.
    add(menu, QObject::tr("Copy"), [&document, &editing, id] { editing.setClipboard(document.show().button(id)); });
    add(menu, QObject::tr("Paste"), [&editing, id] { editing.pasteButton(id); });
    // Offered only when a different pad is selected. That pad's id is copied now, so a later
    // change of selection does not alter which two pads are swapped.
    if (selected && *selected != id) {
        const Uuid from = *selected;
        add(menu, QObject::tr("Swap with Selected"),
            [&playback, from, id] { playback.boardMove().proposeBoardCueRelocation(from, id); });
    }
    add(menu, QObject::tr("Clear"), [&editing, id] { editing.clearButton(id); });
    add(menu, QObject::tr("Insert Placeholder"), [&media, id] { media.makePlaceholder(id, "SECTION"); });
    menu->addSeparator();
    addMidiMenu(menu, playback, shell, editing, pad);
    menu->addSeparator();
    // Captures the whole pad by value, so the stack receives it as it was when the menu was built,
    // unlike Copy above.
    add(menu, QObject::tr("Add to Stack"), [&stacks, pad] { stacks.addPadToStack(pad); });
    menu->addSeparator();
    add(menu, QObject::tr("Board Settings…"), [&shell] { shell.openSettings(SettingsPane::board); });
    return menu;
}

} // namespace qv
