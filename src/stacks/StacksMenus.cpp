#include "stacks/StacksMenus.h"

#include <QMenu>

#include "shell/menus/MenuText.h"
#include "stacks/StepText.h"
#include "store/AppStore.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

namespace {

QAction* add(QMenu& menu, const QString& text, std::function<void()> action) {
    QAction* a = addMenuItem(&menu, text);
    QObject::connect(a, &QAction::triggered, &menu, [action = std::move(action)] { action(); });
    return a;
}

/// Writes the live step with one field changed; the rest stays as the store holds it.
template <class F> void editLive(AppStore& store, const Uuid& stepId, F&& change) {
    auto step = liveStep(store.stacks().activeStack(), stepId);
    if (!step) return;
    change(*step);
    store.stacks().updateStackStep(*step);
}

} // namespace

void addStacksSettingsItems(QMenu& menu, AppStore& store, bool includeAll) {
    add(menu, "Stacks Settings…", [&store] { store.shell().openSettings(SettingsPane::stacks); });
    if (!includeAll) return;
    menu.addSeparator();
    add(menu, "All Settings…", [&store] { store.shell().openSettings(SettingsPane::general); });
}

QMenu* stacksSettingsMenu(AppStore& store, bool includeAll, QWidget* parent) {
    auto* menu = new QMenu(parent);
    addStacksSettingsItems(*menu, store, includeAll);
    return menu;
}

void toggleStepArmed(AppStore& store, const Uuid& stepId) {
    editLive(store, stepId, [](StackStep& s) { s.armed = !s.armed; });
}

void toggleStepFlagged(AppStore& store, const Uuid& stepId) {
    editLive(store, stepId, [](StackStep& s) { s.flagged = !s.flagged; });
}

void releaseStack(AppStore& store, const char* status) {
    store.stacks().cancelSequenceTimers();
    store.stacks().setStackRunning(false);
    store.playback().stopAllSounds(true);
    store.shell().setStatusMessage(status);
}

QMenu* stepContextMenu(AppStore& store, std::size_t index, const StackStep& step, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const Uuid id = step.id;
    const auto at = std::int64_t(index);
    add(*menu, "Set playhead here", [&store, id, at] {
        store.stacks().setStackPlayhead(at);
        store.stacks().setSelectedStackStepId(id);
    });
    add(*menu, "GO from here", [&store, id, at] {
        store.stacks().setStackPlayhead(at);
        store.stacks().setSelectedStackStepId(id);
        store.stacks().stackGo();
    });
    add(*menu, "Fire this step only", [&store, id] {
        store.stacks().setSelectedStackStepId(id);
        store.stacks().fireSelectedStackStepOnly();
    });
    add(*menu, "Rename…", [&store, id] {
        store.stacks().setSelectedStackStepId(id);
        store.stacks().promptRenameStackStep(id, false);
    });
    if (step.buttonId)
        add(*menu, "Rename + sync pad…", [&store, id] {
            store.stacks().setSelectedStackStepId(id);
            store.stacks().promptRenameStackStep(id, true);
        });
    add(*menu, "MIDI Learn for linked pad…",
        [&store, id] { store.playback().armMidiLearn(MidiLearnTarget::stackStep(id)); });
    if (!store.stacks().stackShowMode()) {
        const auto& source = store.stacks().stackMoveSourceId();
        add(*menu, source == id ? "Cancel Move" : "Move Step",
            [&store, id] { store.stacks().beginStackMoveMode(id, true); });
        if (source && *source != id) add(*menu, "Cancel Move", [&store] { store.stacks().cancelStackMoveMode(false); });
        add(*menu, "Duplicate step", [&store, id] { store.stacks().duplicateStackStep(id); });
        const auto stack = store.stacks().activeStack();
        const std::size_t count = stack ? stack->steps.size() : 0;
        add(*menu, "Move up", [&store, index] {
            if (index >= 1) store.stacks().moveStackSteps({index}, index - 1);
        })->setEnabled(index != 0);
        add(*menu, "Move down", [&store, index, count] {
            if (index + 1 < count) store.stacks().moveStackSteps({index}, index + 2);
        })->setEnabled(index + 1 < count);
        menu->addSeparator();
        add(*menu, step.armed ? "Disarm" : "Arm", [&store, id] { toggleStepArmed(store, id); });
        add(*menu, step.flagged ? "Unflag" : "Flag", [&store, id] { toggleStepFlagged(store, id); });
        menu->addSeparator();
        add(*menu, "Remove", [&store, id] { store.stacks().removeStackStep(id); })->setObjectName("destructive");
    }
    menu->addSeparator();
    addStacksSettingsItems(*menu, store, false);
    return menu;
}

QMenu* stackRowMenu(AppStore& store, const Uuid& stackId, QWidget* parent) {
    auto* menu = new QMenu(parent);
    add(*menu, "Rename…", [&store, stackId] {
        std::string current;
        if (store.document().show().stacks)
            for (const auto& s : *store.document().show().stacks)
                if (s.id == stackId) current = s.name;
        StoreTextPrompt prompt{"Rename stack", "Name for this sequence list", current, "", {"Rename", "Cancel"}};
        if (auto name = store.prompter().askText(prompt)) store.stacks().renameStack(stackId, *name);
    });
    add(*menu, "Duplicate Stack", [&store, stackId] { store.stacks().duplicateStack(stackId); });
    const bool several = store.document().show().stacks && store.document().show().stacks->size() >= 2;
    QAction* del = add(*menu, "Delete Stack", [&store, stackId] { store.stacks().deleteStack(stackId); });
    del->setEnabled(several);
    del->setObjectName("destructive");
    menu->addSeparator();
    addStacksSettingsItems(*menu, store, false);
    return menu;
}

QMenu* stackActionsMenu(AppStore& store, QWidget* parent) {
    auto* menu = new QMenu(parent);
    add(*menu, "Duplicate Active", [&store] { store.stacks().duplicateActiveStack(); });
    QAction* del = add(*menu, "Delete Active", [&store] { store.stacks().deleteActiveStack(); });
    del->setEnabled(store.document().show().stacks && store.document().show().stacks->size() >= 2);
    del->setObjectName("destructive");
    menu->addSeparator();
    addStacksSettingsItems(*menu, store, false);
    return menu;
}

QMenu* stackToolsMenu(AppStore& store, QWidget* parent) {
    auto* menu = new QMenu(parent);
    add(*menu, "Arm all", [&store] { store.stacks().setAllStepsArmed(true); });
    add(*menu, "Disarm all", [&store] { store.stacks().setAllStepsArmed(false); });
    menu->addSeparator();
    add(*menu, "Renumber cues…", [&store] { store.shell().setShown(ShellState::Sheet::stackRenumberSheet, true); });
    add(*menu, "Refresh titles from pads", [&store] { store.stacks().refreshStepTitlesFromPads(); });
    add(*menu, "Duplicate selected step", [&store] {
        if (const auto id = store.stacks().selectedStackStepId()) store.stacks().duplicateStackStep(*id);
    });
    menu->addSeparator();
    add(*menu, "Release (fade stop)", [&store] { releaseStack(store, "Release"); });
    add(*menu, "Reset playhead to top", [&store] { store.stacks().stackResetPlayhead(); });
    return menu;
}

} // namespace qv::stacks
