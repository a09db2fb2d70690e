/*
 * Builds the cards of the MIDI settings page and keeps them in step with the MIDI service and the
 * open show. A click travels outward as a call to the service, the stores or the shell, and what
 * the cards show is read back from the service and the document when they signal a change. Three
 * redraws are kept apart: switches, learn state and log in one, the port pickers in another, the
 * command bindings in the third, so log traffic does not rebuild the pickers or the rows. The
 * constructor has to create every widget before the first redraw, because the redraws use the
 * widget pointers without checking them.
 */
#include "settings/panes/MidiPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

#include "control/midi/MidiService.h"
#include "model/BoardTheme.h"
#include "model/MidiBinding.h"
#include "settings/SettingsAccents.h"
#include "settings/SettingsControls.h"
#include "settings/panes/PlainLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SettingsCard.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace {

// Tag of the "none" item in both pickers. fillPicker writes it and chosenPort turns it back into
// an empty optional, so an endpoint id of 0 would read as no port.
constexpr int kNoPort = 0;

QLabel* midiNote(const QString& text, const QString& name) {
    auto* label = plainLabel(text, QVFonts::system(11), toQColor(QVColor::muted), name);
    label->setWordWrap(true);
    return label;
}

// Created without a parent; the row layout it is put in later hands it to the card. The width
// stays between 220 and 360 pixels however long the endpoint names are.
QComboBox* portPicker(const QString& name) {
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    picker->setMaximumWidth(360);
    picker->setMinimumWidth(220);
    return picker;
}

/// "— none —" and one item per endpoint, tagged with its id; shows `selected` (none: the first item).
void fillPicker(QComboBox* picker, const std::vector<MidiEndpointInfo>& endpoints,
                std::optional<std::int32_t> selected) {
    // Clearing and refilling move the current index several times; the blocker keeps those passing
    // states from reaching listeners as changes.
    const QSignalBlocker quiet(picker);
    picker->clear();
    picker->addItem(QStringLiteral("\u2014 none \u2014"), kNoPort);
    for (const auto& e : endpoints)
        picker->addItem(QString::fromStdString(e.name), e.uniqueId);
    // findData gives -1 when the selected id is not in the list, for instance after a device is
    // unplugged, and max turns that into item 0. With endpoints 3 and 5 and a selected id of 7 the
    // picker shows "none", while the service's own selection is left as it is.
    const int shown = picker->findData(selected.value_or(kNoPort));
    picker->setCurrentIndex(std::max(shown, 0));
}

// Reverses the tagging of fillPicker. An index without an item yields an invalid variant, which
// converts to 0 and so also means no port.
std::optional<std::int32_t> chosenPort(const QComboBox* picker, int index) {
    const int tag = picker->itemData(index).toInt();
    return tag == kNoPort ? std::nullopt : std::optional<std::int32_t>(tag);
}

// Builds a temporary prominent button just to copy its style sheet and font, then deletes it. The
// real button stays the same object, so its click connection, object name and place in the layout
// survive the change of tint.
QPushButton* learnStyled(QPushButton* button, const QColor& tint) {
    // The prominent style in another tint, kept when the label changes.
    auto* shaped = prominentButton(button->text(), tint);
    button->setStyleSheet(shaped->styleSheet());
    button->setFont(shaped->font());
    delete shaped;
    return button;
}

} // namespace

// Lays the cards out from top to bottom, then connects the change signals, then fills everything
// once. Widgets made here without a parent get one when their layout or card takes them in.
MidiPane::MidiPane(MidiService& midi, Groups groups, QWidget* parent) : QWidget(parent), midi_(midi), g_(groups) {
    auto* column = settingsColumn(this, QStringLiteral("midiPane"));

    // ---- Master switch
    auto* switches = column->add(
        new SettingsCard(QStringLiteral("Master switch"),
                         QStringLiteral("MIDI is OFF until you enable it. Disabling MIDI never stops audio cues.")));
    // The flag is stored before applyEnableFlags is called, so that call already finds the new
    // value. The input switch below keeps the same order.
    master_ = switches->add(settingsToggle("Enable MIDI subsystem", QStringLiteral("midiMaster"), [this](bool on) {
        midi_.setMasterEnabled(on);
        midi_.applyEnableFlags();
    }));
    input_ = settingsToggle("MIDI Input (receive)", QStringLiteral("midiInput"), [this](bool on) {
        midi_.setInputEnabled(on);
        midi_.applyEnableFlags();
    });
    output_ = settingsToggle("MIDI Output (send)", QStringLiteral("midiOutput"),
                             [this](bool on) { midi_.setOutputEnabled(on); });
    auto* directions = new QHBoxLayout;
    directions->setSpacing(20);
    directions->addWidget(input_);
    directions->addWidget(output_);
    directions->addStretch(1);
    switches->addLayout(directions);

    // ---- Ports
    auto* ports = column->add(new SettingsCard(
        QStringLiteral("Ports"),
        QStringLiteral(
            "Control surface / MIDI controller \u2192 Input. Lighting / video / virtual port \u2192 Output.")));
    // The click asks the service to look again and does not touch the pickers; they are refilled
    // when endpointsChanged arrives.
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(settingsButton(QStringLiteral("Refresh ports"), QStringLiteral("midiRefreshPorts"),
                                         [this] { midi_.refreshEndpoints(); }));
    refreshRow->addStretch(1);
    ports->addLayout(refreshRow);
    inputPort_ = portPicker(QStringLiteral("midiInputPort"));
    outputPort_ = portPicker(QStringLiteral("midiOutputPort"));
    ports->addLayout(settingsRow(QStringLiteral("Input port"), inputPort_));
    ports->addLayout(settingsRow(QStringLiteral("Output port"), outputPort_));
    // QComboBox emits activated when the user picks an item, not when code sets the index, so a
    // refill cannot come back here as a choice. The new source id has to be stored before
    // reconnectInput, which takes no argument saying which port to use.
    connect(inputPort_, &QComboBox::activated, this, [this](int index) {
        midi_.setSelectedSourceId(chosenPort(inputPort_, index));
        midi_.reconnectInput();
    });
    connect(outputPort_, &QComboBox::activated, this,
            [this](int index) { midi_.setSelectedDestinationId(chosenPort(outputPort_, index)); });

    // ---- MIDI Learn
    auto* learnCard = column->add(
        new SettingsCard(QStringLiteral("MIDI Learn"),
                         QStringLiteral("Turn Learn ON \u2192 click any pad or transport control \u2192 "
                                        "press a MIDI controller. Slick multi-assign while Learn stays on.")));
    learn_ = prominentButton(QStringLiteral("Start Global Learn"), toQColor(QVColor::playlist));
    learn_->setObjectName(QStringLiteral("midiGlobalLearn"));
    // Inside a dialog, Qt would otherwise make this an auto-default button that the Enter key can
    // press.
    learn_->setAutoDefault(false);
    // Learn is switched through the playback store, yet the label and tint are read from the
    // service in refresh, so the button changes when learnChanged arrives and not at the click.
    connect(learn_, &QPushButton::clicked, this, [this] { g_.playback.midiLearn().toggleGlobalMidiLearn(); });
    auto* learnRow = new QHBoxLayout;
    learnRow->setSpacing(8);
    learnRow->addWidget(learn_);
    learnRow->addWidget(settingsButton(QStringLiteral("Cancel Learn"), QStringLiteral("midiCancelLearn"),
                                       [this] { g_.playback.midiLearn().clearMidiLearn(); }));
    learnRow->addStretch(1);
    learnCard->addLayout(learnRow);
    learnCard->add(
        midiNote(QStringLiteral("Also: right-click pad \u2192 MIDI \u2192 Learn, or assign Channel + Note manually."),
                 QStringLiteral("midiLearnNote")));
    lastLearned_ =
        plainLabel({}, QVFonts::system(12), toQColor(QVColor::footerChip), QStringLiteral("midiLastLearned"));
    lastEvent_ = plainLabel({}, QVFonts::system(12), toQColor(QVColor::muted), QStringLiteral("midiLastEvent"));
    learnCard->addLayout(settingsRow(QStringLiteral("Last learned"), lastLearned_));
    learnCard->addLayout(settingsRow(QStringLiteral("Last event"), lastEvent_));

    // ---- Command map
    auto* commands = column->add(new SettingsCard(
        QStringLiteral("Command map (transport)"),
        QStringLiteral(
            "Control surface / MIDI controller \u2192 app actions (GO, Release, Pause\u2026). Saved with the show.")));
    commandMenu_ = new QPushButton(QStringLiteral("Learn command\u2026"));
    commandMenu_->setObjectName(QStringLiteral("midiLearnCommand"));
    commandMenu_->setAutoDefault(false);
    auto* menu = new QMenu(commandMenu_);
    menu->setObjectName(QStringLiteral("midiLearnCommandMenu"));
    // Walks the enum by its integer values, both ends included. This needs the values from
    // fireSelected to masterVolume to be contiguous, and a command added outside that range would
    // not appear in the menu.
    for (int c = int(MidiCommand::fireSelected); c <= int(MidiCommand::masterVolume); ++c) {
        const auto command = MidiCommand(c);
        // The command is captured by value because the action fires long after the loop variable
        // is gone.
        menu->addAction(settingsText(title(command)), this,
                        [this, command] { g_.stacks.armMidiLearnCommand(command); });
    }
    // setMenu does not take ownership; the menu is freed because it was created as a child of the
    // button.
    commandMenu_->setMenu(menu);
    auto* menuRow = new QHBoxLayout;
    menuRow->addWidget(commandMenu_);
    menuRow->addStretch(1);
    commands->addLayout(menuRow);
    // The rows get a container and layout of their own, so refreshBindings can empty that layout
    // completely without touching the menu button above it.
    auto* bindingBox = new QWidget;
    bindingBox->setObjectName(QStringLiteral("midiCommandBindings"));
    bindings_ = new QVBoxLayout(bindingBox);
    bindings_->setContentsMargins(0, 0, 0, 0);
    bindings_->setSpacing(6);
    bindingBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    commands->add(bindingBox);

    // ---- Cue maps
    auto* cueMaps = column->add(new SettingsCard(QStringLiteral("Cue maps"),
                                                 QStringLiteral("Per-pad Note/CC in. Out sends AFTER audio starts.")));
    cueMaps->add(
        midiNote(QStringLiteral("Right-click any pad \u2192 MIDI. Or Cue Editor \u2192 MIDI tab. Incoming Note On / "
                                "CC\u226564 fires that cue."),
                 QStringLiteral("midiCueMapNote")));
    auto* cueRow = new QHBoxLayout;
    cueRow->setSpacing(8);
    cueRow->addWidget(settingsButton(QStringLiteral("Open MIDI Map\u2026"), QStringLiteral("midiOpenMap"),
                                     [this] { g_.shell.setShown(ShellState::Sheet::showMidiMap, true); }));
    cueRow->addWidget(settingsButton(QStringLiteral("MIDI Panic (notes only \u2014 not audio)"),
                                     QStringLiteral("midiPanic"), [this] { midi_.midiPanic(); }));
    cueRow->addStretch(1);
    cueMaps->addLayout(cueRow);

    // ---- Activity
    auto* activityCard = column->add(new SettingsCard(QStringLiteral("Activity")));
    // A view does not own its model, so the pane is made the model's parent.
    activityLines_ = new QStringListModel(this);
    activity_ = new QListView;
    activity_->setObjectName(QStringLiteral("midiActivity"));
    activity_->setModel(activityLines_);
    // The fixed height keeps the card the same size as the log grows; further lines are reached
    // with the vertical scroll bar.
    activity_->setFixedHeight(120);
    activity_->setSpacing(1); // 2 px between lines: one above and one below each
    activity_->setFont(QVFonts::mono(10));
    activity_->setSelectionMode(QAbstractItemView::NoSelection);
    activity_->setFocusPolicy(Qt::NoFocus);
    activity_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    activity_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    activity_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activity_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; color: %1; }")
                                 .arg(toQColor(QVColor::muted).name()));
    activity_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    activityCard->add(activity_);

    // All three signals lead to the same full redraw. The pickers are left out of it, so incoming
    // MIDI activity cannot clear a list the user has open.
    connect(&midi_, &MidiService::switchesChanged, this, &MidiPane::refresh);
    connect(&midi_, &MidiService::learnChanged, this, &MidiPane::refresh);
    connect(&midi_, &MidiService::activityChanged, this, &MidiPane::refresh);
    connect(&midi_, &MidiService::endpointsChanged, this, &MidiPane::refreshPorts);
    connect(&g_.document, &ShowDocument::showChanged, this, &MidiPane::refreshBindings);
    refreshPorts();
    refreshBindings();
    refresh();
}

QStringList MidiPane::shownActivity() const { return activityLines_->stringList(); }

// Reads the state back from the service, so the card shows what the service holds and not merely
// what was clicked.
void MidiPane::refresh() {
    const bool master = midi_.masterEnabled();
    setQuietly(master_, master);
    setQuietly(input_, midi_.inputEnabled());
    setQuietly(output_, midi_.outputEnabled());
    // With the master off, the two direction switches keep their ticks but cannot be clicked, and
    // no command can be armed. The port pickers and the learn button stay usable.
    input_->setEnabled(master);
    output_->setEnabled(master);
    commandMenu_->setEnabled(master);

    const bool learning = midi_.globalLearnMode();
    showText(learn_, learning ? QStringLiteral("Learn ON \u2014 click control, then MIDI")
                              : QStringLiteral("Start Global Learn"));
    const QString tint = learning ? QStringLiteral("learnOn") : QStringLiteral("learnOff");
    // The tint last applied is remembered as a property on the button, so the style sheet is
    // replaced when learn mode flips and not at every log line. On the first call the property is
    // unset and differs from both names, so the style is applied once.
    if (learn_->property("tint").toString() != tint) {
        learn_->setProperty("tint", tint);
        learnStyled(learn_, toQColor(learning ? QVColor::footerChip : QVColor::playlist));
    }
    showText(lastLearned_, QString::fromStdString(midi_.lastLearned()));
    showText(lastEvent_, QString::fromStdString(midi_.lastEvent()));

    QStringList lines;
    const auto& log = midi_.activityLog();
    // Takes entries from the front of the log: 35 entries give indexes 0 to 19, while 3 entries
    // give all three.
    for (std::size_t i = 0; i < log.size() && i < std::size_t(kShownLogLines); ++i)
        lines << QString::fromStdString(log[i]);
    // setStringList resets the model and makes the view lay out again, so an unchanged list is
    // skipped.
    if (lines != activityLines_->stringList()) activityLines_->setStringList(lines);
}

void MidiPane::refreshPorts() {
    fillPicker(inputPort_, midi_.sources(), midi_.selectedSourceId());
    fillPicker(outputPort_, midi_.destinations(), midi_.selectedDestinationId());
}

// Throws all rows away and builds them again from the open show, at every showChanged.
void MidiPane::refreshBindings() {
    // takeAt returns null once the layout is empty, which ends the loop. It also hands the item
    // over to the caller, and deleting the item does not delete its widget, so the two are
    // released separately.
    while (QLayoutItem* item = bindings_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The row's Remove button may be the one being clicked: out of the pane now, freed later.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const auto& list = g_.document.show().midiCommands;
    // A show without a command list and one with an empty list look the same here: a single note
    // in place of rows.
    if (!list || list->empty()) {
        bindings_->addWidget(
            midiNote(QStringLiteral("No command bindings yet \u2014 Learn GO / Release / Fire selected for "
                                    "dedicated keys."),
                     QStringLiteral("midiNoBindings")));
        return;
    }
    for (const MidiCommandBinding& binding : *list) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("midiBindingRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plainLabel(QString::fromStdString(binding.summary()), QVFonts::system(11), QVChrome::text,
                                     QStringLiteral("midiBindingSummary")),
                          1);
        // The id is copied into the handler because the binding is a reference into the show's
        // list, which may have changed or gone by the time of the click.
        auto* remove = settingsButton(QStringLiteral("Remove"), QStringLiteral("midiRemoveBinding"),
                                      [this, id = binding.id] { g_.editing.removeMidiCommandBinding(id); });
        remove->setFont(QVFonts::system(10));
        layout->addWidget(remove);
        bindings_->addWidget(row);
    }
}

} // namespace qv
