/*
 * Builds the workspace's context and tool menus and returns them unopened; the caller shows them
 * and sees to their deletion. Labels, enabled states and the choice of items are fixed when a menu
 * is built, whereas the actions call the store when they are triggered. Those actions hold
 * references to the store objects, so these must outlive the menu. The builders end with the
 * shared settings items, except the tools menu, which has none.
 */
#include "stacks/StacksMenus.h"

#include <QMenu>

#include "shell/menus/MenuText.h"
#include "store/command/ShowCommand.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

namespace {

// The menu is the connection's context, so the callback goes when the menu does. The action is
// returned so that callers can disable it or name it.
QAction* add(QMenu& menu, const QString& text, std::function<void()> action) {
    QAction* a = addMenuItem(&menu, text);
    QObject::connect(a, &QAction::triggered, &menu, [action = std::move(action)] { action(); });
    return a;
}

} // namespace

void addStacksSettingsItems(QMenu& menu, ShellState& shell, bool includeAll) {
    add(menu, "Stacks Settings…", [&shell] { shell.openSettings(SettingsPane::stacks); });
    if (!includeAll) return;
    menu.addSeparator();
    add(menu, "All Settings…", [&shell] { shell.openSettings(SettingsPane::general); });
}

QMenu* stacksSettingsMenu(ShellState& shell, bool includeAll, QWidget* parent) {
    auto* menu = new QMenu(parent);
    addStacksSettingsItems(*menu, shell, includeAll);
    return menu;
}

QMenu* stepContextMenu(CueStacks& stacks, Playback& playback, ShellState& shell, std::size_t index,
                       const StackStep& step, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The id is copied because the step is only a reference and may be gone or changed by the time
    // an action runs.
    const Uuid id = step.id;
    const auto at = std::int64_t(index);
    add(*menu, "Set playhead here", [&stacks, id, at] { stacks.setStackPlayheadToStep(at, id); });
    add(*menu, "GO from here", [&stacks, id, at] { stacks.stackGoFromStep(at, id); });
    add(*menu, "Fire this step only", [&stacks, id] {
        // fireSelectedStackStepOnly() takes no id and acts on the selection, so the step has to be
        // selected first.
        stacks.setSelectedStackStepId(id);
        stacks.fireSelectedStackStepOnly();
    });
    add(*menu, "Rename…", [&stacks, id] {
        stacks.setSelectedStackStepId(id);
        stacks.promptRenameStackStep(id, false);
    });
    // A step without a linked pad has nothing to sync, so the item is left out.
    if (step.buttonId)
        add(*menu, "Rename + sync pad…", [&stacks, id] {
            stacks.setSelectedStackStepId(id);
            stacks.promptRenameStackStep(id, true);
        });
    add(*menu, "MIDI Learn for linked pad…",
        [&playback, id] { playback.midiLearn().armMidiLearn(MidiLearnTarget::stackStep(id)); });
    // Show mode drops the items that edit the stack; playhead, GO, fire, rename and MIDI Learn
    // stay.
    if (!stacks.stackShowMode()) {
        const auto& source = stacks.stackMoveSourceId();
        // Both labels make the same call with this step's id. While another step is the move
        // source, this item reads "Move Step" and a separate "Cancel Move" follows.
        add(*menu, source == id ? "Cancel Move" : "Move Step", [&stacks, id] { stacks.beginStackMoveMode(id, true); });
        if (source && *source != id) add(*menu, "Cancel Move", [&stacks] { stacks.cancelStackMoveMode(false); });
        add(*menu, "Duplicate step", [&stacks, id] { stacks.duplicateStackStep(id); });
        const auto stack = stacks.activeStack();
        // Without an active stack the count is 0, which leaves "Move down" disabled.
        const std::size_t count = stack ? stack->steps.size() : 0;
        // The check inside the action keeps index - 1 from wrapping round at 0, as the index is
        // unsigned.
        add(*menu, "Move up", [&stacks, index] {
            if (index >= 1) stacks.moveStackSteps({index}, index - 1);
        })->setEnabled(index != 0);
        // The target reads as a gap in the list before the move: index + 1 is the gap right behind
        // the step itself, so passing the next step takes index + 2. Step 1 of 4 goes to gap 3.
        // The check keeps the target at or below the count.
        add(*menu, "Move down", [&stacks, index, count] {
            if (index + 1 < count) stacks.moveStackSteps({index}, index + 2);
        })->setEnabled(index + 1 < count);
        menu->addSeparator();
        add(*menu, step.armed ? "Disarm" : "Arm", [&stacks, id] { stacks.toggleStepArmed(id); });
        add(*menu, step.flagged ? "Unflag" : "Flag", [&stacks, id] { stacks.toggleStepFlagged(id); });
        menu->addSeparator();
        add(*menu, "Remove", [&stacks, id] { stacks.removeStackStep(id); })->setObjectName("destructive");
    }
    menu->addSeparator();
    addStacksSettingsItems(*menu, shell, false);
    return menu;
}

QMenu* stackRowMenu(CueStacks& stacks, const ShowDocument& document, ShellState& shell, ViewServices& services,
                    const Uuid& stackId, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The current name is looked up when the item is triggered, so the prompt starts from the name
    // as it is then. If the prompt returns no name, nothing is renamed.
    add(*menu, "Rename…", [&stacks, &services, &document, stackId] {
        std::string current;
        if (document.show().stacks)
            for (const auto& s : *document.show().stacks)
                if (s.id == stackId) current = s.name;
        StoreTextPrompt prompt{"Rename stack", "Name for this sequence list", current, "", {"Rename", "Cancel"}};
        if (auto name = services.prompter().askText(prompt)) stacks.renameStack(stackId, *name);
    });
    add(*menu, "Duplicate Stack", [&stacks, stackId] { stacks.duplicateStack(stackId); });
    // Deleting needs at least two stacks, so the last one cannot be deleted from this menu.
    const bool several = document.show().stacks && document.show().stacks->size() >= 2;
    QAction* del = add(*menu, "Delete Stack", [&stacks, stackId] { stacks.deleteStack(stackId); });
    del->setEnabled(several);
    del->setObjectName("destructive");
    menu->addSeparator();
    addStacksSettingsItems(*menu, shell, false);
    return menu;
}

QMenu* stackActionsMenu(CueStacks& stacks, const ShowDocument& document, ShellState& shell, QWidget* parent) {
    auto* menu = new QMenu(parent);
    add(*menu, "Duplicate Active", [&stacks] { stacks.duplicateActiveStack(); });
    QAction* del = add(*menu, "Delete Active", [&stacks] { stacks.deleteActiveStack(); });
    // The document is read only here, while the menu is built; the actions do not hold on to it.
    del->setEnabled(document.show().stacks && document.show().stacks->size() >= 2);
    del->setObjectName("destructive");
    menu->addSeparator();
    addStacksSettingsItems(*menu, shell, false);
    return menu;
}

QMenu* stackToolsMenu(CueStacks& stacks, ShellState& shell, ViewServices& services, QWidget* parent) {
    auto* menu = new QMenu(parent);
    add(*menu, "Arm all", [&stacks] { stacks.setAllStepsArmed(true); });
    add(*menu, "Disarm all", [&stacks] { stacks.setAllStepsArmed(false); });
    menu->addSeparator();
    // Only opens the sheet; the cues change when the sheet is confirmed.
    add(*menu, "Renumber cues…", [&shell] { shell.setShown(ShellState::Sheet::stackRenumberSheet, true); });
    add(*menu, "Refresh titles from pads", [&stacks] { stacks.refreshStepTitlesFromPads(); });
    // The selection is read at the moment of the click, and with no step selected nothing happens.
    add(*menu, "Duplicate selected step", [&stacks] {
        if (const auto id = stacks.selectedStackStepId()) stacks.duplicateStackStep(*id);
    });
    menu->addSeparator();
    // This item and the next go through services.perform() as show commands, not through a direct
    // call on CueStacks.
    add(*menu, "Release (fade stop)", [&services] { services.perform(ShowCommand::of(ShowCommand::Kind::release)); });
    add(*menu, "Reset playhead to top",
        [&services] { services.perform(ShowCommand::of(ShowCommand::Kind::stackResetPlayhead)); });
    return menu;
}

} // namespace qv::stacks
