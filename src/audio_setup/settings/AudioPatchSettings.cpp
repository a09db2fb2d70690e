/*
 * Builds a settings page of stacked cards for audio routing: a live or draft switch, one row per
 * bus, the default bus for new cues, and named presets. Control runs in a loop: a click calls an
 * operation on the shared AudioPatch, and signals from the patch, the show document and the live
 * sound ask for a redraw that reads the stores again through refresh. The cards must exist before
 * the first refresh, since it reaches into their widgets without null checks. Besides the typed
 * preset name, the page keeps copies of the warnings and presets last drawn, so a redraw rebuilds
 * those lists only when they differ.
 */
#include "audio_setup/settings/AudioPatchSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "audio_setup/settings/BusRowRules.h"
#include "audio_setup/settings/BusRows.h"
#include "audio_setup/settings/ChannelPicker.h"
#include "audio_setup/window/PatchButtons.h"
#include "audio_setup/window/PatchRegionKit.h"
#include "model/BoardTheme.h"
#include "model/TextTrim.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SettingsCard.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"

namespace qv {

namespace {

constexpr const char* kLiveSubtitle = "Live is on. Channel changes reach the house as you make them.";
constexpr const char* kDraftSubtitle =
    "Channel changes stay on this page until you Apply. Levels and mutes are already live.";

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The layout has no parent at first. The caller must pass it to addLayout or setLayout, which
// takes ownership. Margins are zero so that nested rows add no inset of their own.
QHBoxLayout* patchPageRow(int spacing) {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Auto-default is switched off because in a dialog Qt would otherwise let Enter, typed in a field
// such as the preset name, press one of these buttons.
QPushButton* borderedButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* patchSwitch(const QString& text, const QString& name, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setObjectName(name);
    toggle->setFont(QVFonts::system(13));
    return toggle;
}

/// The default-bus labels, in CueOutputBus order.
QString cueBusLabel(CueOutputBus bus) {
    // busOf gives no value for a choice that isn't tied to one bus, and that case is shown as
    // "Auto".
    const auto fixed = busOf(bus);
    return fixed ? fromStd(std::string(title(*fixed))) : QStringLiteral("Auto");
}

// This order is the order of the default-bus menu. A value missing here has no menu entry, so
// refresh would find no match for it and leave the menu with nothing selected.
constexpr CueOutputBus kCueBuses[] = {CueOutputBus::automatic, CueOutputBus::broadcast, CueOutputBus::monitor,
                                      CueOutputBus::aux1,      CueOutputBus::aux2,      CueOutputBus::aux3,
                                      CueOutputBus::aux4,      CueOutputBus::dsm,       CueOutputBus::scoreboard};

} // namespace

// The patch card is stored in patchCard_ before buildPatchCard fills it, and the build calls run
// in the order the cards appear down the page. Signals are connected only after redraw_ exists,
// and the closing refresh gives the controls their first values.
AudioPatchSettings::AudioPatchSettings(const PatchViewContext& groups, QWidget* parent)
    : QWidget(parent), groups_(groups) {
    setObjectName(QStringLiteral("audioPatchPane"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    column_ = new SettingsColumn(this);
    outer->addWidget(column_);
    column_->add(projectNote());
    patchCard_ = column_->add(new SettingsCard(QStringLiteral("Patch"), QString()));
    buildPatchCard();
    buildBusCards();
    buildNewCuesCard();
    buildPresetsCard();

    redraw_ = new patch::RedrawLater(this, [this] { refresh(); });
    // Signals ask for a redraw instead of calling refresh directly, so a store operation that
    // emits several of them need not redraw the page for each one.
    const auto later = [this] { redraw_->request(); };
    connect(&groups_.document, &ShowDocument::showOptionsChanged, this, later);
    connect(&groups_.patch, &AudioPatch::ioPatchDirtyChanged, this, later);
    connect(&groups_.patch, &AudioPatch::ioPatchLiveModeChanged, this, later);
    connect(&groups_.patch, &AudioPatch::ioHealthWarningsChanged, this, later);
    connect(&groups_.live, &LiveSound::devicesChanged, this, later);
    refresh();
}

// ---- building --------------------------------------------------------------------------------------------

void AudioPatchSettings::buildPatchCard() {
    auto* head = patchPageRow(10);
    live_ = patchSwitch(QStringLiteral("Live"), QStringLiteral("patchLive"), this);
    // The clicked signal comes from the user and not from setChecked, so refresh can set the box
    // without switching the mode again.
    connect(live_, &QCheckBox::clicked, this, [this](bool on) { groups_.patch.switchIoPatchLiveMode(on); });
    head->addWidget(live_, 0, Qt::AlignVCenter);
    auto* status = new ElidedLabel(this);
    status->setObjectName(QStringLiteral("patchStatusLine"));
    status->setFont(QVFonts::mono(11));
    status->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::muted).name()));
    // status_ holds the label under a more general type, and refresh casts it back to ElidedLabel
    // without a check. Whatever is stored here must stay an ElidedLabel.
    status_ = status;
    head->addWidget(status_, 1, Qt::AlignVCenter);
    head->addSpacing(8);
    discard_ = borderedButton(QStringLiteral("Discard"), QStringLiteral("patchDiscard"), this);
    connect(discard_, &QPushButton::clicked, this, [this] { groups_.patch.discardIoPatchDraft(); });
    head->addWidget(discard_, 0, Qt::AlignVCenter);
    apply_ = patch::primaryBtn(
        QStringLiteral("Apply"), [this] { groups_.patch.applyAudioIoConfig(); }, this);
    apply_->setObjectName(QStringLiteral("patchApply"));
    head->addWidget(apply_, 0, Qt::AlignVCenter);
    patchCard_->addLayout(head);

    summary_ = ShellStyle::label({}, QVFonts::mono(11), toQColor(QVColor::nowPlaying), this);
    summary_->setObjectName(QStringLiteral("patchSummaryLine"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    // The ignored horizontal policy stops a long summary from widening the page: the text wraps
    // into the width the card already has.
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // At most two lines.
    summary_->setMaximumHeight(QFontMetrics(summary_->font()).lineSpacing() * 2 + 2);
    // The cap is two line heights plus 2 pixels: a line spacing of 14 gives 14 * 2 + 2 = 30.
    patchCard_->addWidget(summary_);

    // Starts empty. refreshWarnings owns the contents and puts one label here per warning.
    warningLines_ = new QVBoxLayout;
    warningLines_->setContentsMargins(0, 0, 0, 0);
    warningLines_->setSpacing(4);
    patchCard_->addLayout(warningLines_);
}

void AudioPatchSettings::buildBusCards() {
    auto* house = column_->add(new SettingsCard(
        QStringLiteral("House and monitor"),
        QStringLiteral("Left is the first channel of the pair. Right is the second. Mono sums both into one "
                       "output. Level and mute take effect now. A channel change waits for Apply unless Live is on.")));
    auto* tools = patchPageRow(8);
    spread_ = borderedButton(QStringLiteral("Spread pairs"), QStringLiteral("patchSpread"), this);
    connect(spread_, &QPushButton::clicked, this, [this] { groups_.patch.autoSpreadPatch(); });
    houseToMonitor_ =
        borderedButton(QStringLiteral("House pair \u2192 monitor"), QStringLiteral("patchHouseToMonitor"), this);
    // The first argument is the source and the second the target, so this button overwrites the
    // monitor route with the house one.
    connect(houseToMonitor_, &QPushButton::clicked, this,
            [this] { copyRoute(AudioBusId::broadcast, AudioBusId::monitor); });
    monitorToHouse_ =
        borderedButton(QStringLiteral("Monitor pair \u2192 house"), QStringLiteral("patchMonitorToHouse"), this);
    connect(monitorToHouse_, &QPushButton::clicked, this,
            [this] { copyRoute(AudioBusId::monitor, AudioBusId::broadcast); });
    for (auto* b : {spread_, houseToMonitor_, monitorToHouse_})
        tools->addWidget(b, 0, Qt::AlignVCenter);
    tools->addStretch(1);
    house->addLayout(tools);

    auto addRow = [this](SettingsCard* card, AudioBusId bus) {
        auto* r = patch::busRow(bus, groups_, this);
        r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Rows are stored at the bus's enum value, and row() looks them up the same way. refresh
        // calls through each entry with no null check, so a bus with a slot in rows_ must also get
        // a row here.
        rows_[std::size_t(bus)] = r;
        card->addWidget(r);
    };
    addRow(house, AudioBusId::broadcast);
    addRow(house, AudioBusId::monitor);

    auto* sends = column_->add(new SettingsCard(
        QStringLiteral("Sends"),
        QStringLiteral("Aux, DSM, and scoreboard use the house device. Mute a send you are not using.")));
    for (AudioBusId bus : {AudioBusId::aux1, AudioBusId::aux2, AudioBusId::aux3, AudioBusId::aux4, AudioBusId::dsm,
                           AudioBusId::scoreboard})
        addRow(sends, bus);
    everyOutput_ =
        sends->add(patchSwitch(QStringLiteral("List every hardware output"), QStringLiteral("patchEveryOutput"), this));
    connect(everyOutput_, &QCheckBox::clicked, this, [this](bool on) { groups_.patch.setListAllDeviceChannels(on); });
}

void AudioPatchSettings::buildNewCuesCard() {
    auto* card =
        column_->add(new SettingsCard(QStringLiteral("New cues"), QStringLiteral("Until a cue picks its own bus.")));
    auto* line = patchPageRow(8);
    auto* label = ShellStyle::label(QStringLiteral("Default bus"), QVFonts::system(13), QVChrome::text, this);
    line->addWidget(label, 0, Qt::AlignVCenter);
    defaultBus_ = new QComboBox(this);
    defaultBus_->setObjectName(QStringLiteral("patchDefaultBus"));
    // Each entry carries its enum value as an int. The handler below and refresh both go by that
    // value, not by position, so the menu can be reordered freely.
    for (CueOutputBus bus : kCueBuses)
        defaultBus_->addItem(cueBusLabel(bus), int(bus));
    label->setBuddy(defaultBus_);
    // The activated signal fires on a user's choice and not on setCurrentIndex, so a redraw
    // doesn't write the default bus back to the store.
    connect(defaultBus_, &QComboBox::activated, this, [this](int index) {
        const auto bus = CueOutputBus(defaultBus_->itemData(index).toInt());
        // Only stored: no patch edit, nothing for the engine.
        groups_.patch.setDefaultCueBus(bus);
    });
    line->addWidget(defaultBus_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    card->addLayout(line);
}

void AudioPatchSettings::buildPresetsCard() {
    auto* card = column_->add(new SettingsCard(QStringLiteral("Presets"),
                                               QStringLiteral("Saved with this show. Loading a preset applies it.")));
    auto* line = patchPageRow(8);
    presetName_ = new QLineEdit(this);
    presetName_->setObjectName(QStringLiteral("patchPresetName"));
    presetName_->setPlaceholderText(QStringLiteral("Name"));
    presetName_->setMaximumWidth(220);
    line->addWidget(presetName_, 1, Qt::AlignVCenter);
    savePreset_ = borderedButton(QStringLiteral("Save preset"), QStringLiteral("patchSavePreset"), this);
    // The field starts empty and textChanged hasn't fired yet, so the button has to be disabled by
    // hand here.
    savePreset_->setEnabled(false);
    connect(savePreset_, &QPushButton::clicked, this, [this] { savePreset(); });
    // The name is the pane's own state: only the button follows it.
    connect(presetName_, &QLineEdit::textChanged, this,
            [this](const QString& text) { savePreset_->setEnabled(!trimmingWhitespace(text.toStdString()).empty()); });
    line->addWidget(savePreset_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    card->addLayout(line);

    // Filled by refreshPresets with either one row per preset or a single "No presets yet." line.
    presetList_ = new QVBoxLayout;
    presetList_->setContentsMargins(0, 0, 0, 0);
    presetList_->setSpacing(6);
    card->addLayout(presetList_);
}

// ---- actions ---------------------------------------------------------------------------------------------

void AudioPatchSettings::copyRoute(AudioBusId from, AudioBusId to) { groups_.patch.copyRoute(from, to); }

// Trims the name and saves under the result, so "  Main " is stored as "Main" and a name of spaces
// alone is dropped. Clearing the field afterwards fires textChanged, which disables the button
// until a new name is typed.
void AudioPatchSettings::savePreset() {
    const std::string name = trimmingWhitespace(presetName_->text().toStdString());
    if (name.empty()) return;
    groups_.patch.savePatchPreset(name);
    presetName_->clear();
}

// ---- redrawing -------------------------------------------------------------------------------------------

void AudioPatchSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The device list is asked for before the draft maps are filled in and the health check is
    // run, and the redraw comes last so that it reads the state those calls leave behind.
    groups_.patch.refreshDevices();
    // Missing buses and maps are filled in for the rows to read; this is no edit and is not saved.
    groups_.patch.fillInDraftMaps();
    groups_.patch.refreshIoHealthWarnings();
    refresh();
}

// Copies store state into the controls and can be called at any time. A draft counts only while
// Live is off: with unsaved changes and Live on, draft is false, so Discard and Apply are both
// hidden.
void AudioPatchSettings::refresh() {
    const bool live = groups_.patch.ioPatchLiveMode();
    const bool draft = groups_.patch.ioPatchDirty() && !live;
    const ShowOptions& options = groups_.document.showOptions();

    if (auto* subtitle = patchCard_->subtitleLabel()) {
        const QString text = QString::fromUtf8(live ? kLiveSubtitle : kDraftSubtitle);
        // Setting the text only when it differs avoids a needless relayout on each redraw.
        if (subtitle->text() != text) subtitle->setText(text);
    }
    {
        // The blocker also holds back toggled, which setChecked would emit on a change.
        const QSignalBlocker quiet(live_);
        live_->setChecked(live);
    }
    static_cast<ElidedLabel*>(status_)->setFullText(fromStd(groups_.patch.ioStatusLine()));
    discard_->setVisible(draft);
    apply_->setVisible(draft);
    const QString summary = fromStd(groups_.patch.patchSummaryLine());
    if (summary_->text() != summary) summary_->setText(summary);
    refreshWarnings();

    // Bus rows redraw themselves from the shared context, so the page passes them no values.
    for (auto* r : rows_)
        r->refresh();
    {
        const QSignalBlocker quietAll(everyOutput_), quietBus(defaultBus_);
        everyOutput_->setChecked(options.io.useAllDeviceChannels);
        // findData returns -1 for a value that isn't in the menu, which clears the selection
        // instead of showing a wrong bus.
        defaultBus_->setCurrentIndex(defaultBus_->findData(int(options.defaultCueBus)));
    }
    refreshPresets();
}

// Compares the store's warnings with the copy last drawn and rebuilds the labels only on a
// difference. The copy is updated before the rebuild, so the two always change together.
void AudioPatchSettings::refreshWarnings() {
    const auto& warnings = groups_.patch.ioHealthWarnings();
    if (warnings == warningsShown_) return;
    warningsShown_ = warnings;
    // takeAt hands over the layout item, which must be deleted here. Deleting the item doesn't
    // delete its widget, so the label is released separately.
    while (QLayoutItem* item = warningLines_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const std::string& warning : warnings) {
        auto* line = ShellStyle::label(fromStd(warning), QVFonts::system(12), toQColor(QVColor::muted), this);
        line->setObjectName(QStringLiteral("patchWarning"));
        // Plain text keeps a warning that contains characters such as "<" from being read as
        // markup.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        warningLines_->addWidget(line);
    }
}

// Reads the lines from the layout, not from the store, so it gives what is drawn now. Labels
// waiting for deletion have already left the layout and aren't counted.
QStringList AudioPatchSettings::warnings() const {
    QStringList lines;
    for (int i = 0; i < warningLines_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(warningLines_->itemAt(i)->widget())) lines << label->text();
    return lines;
}

// Rebuilds the list when an id, a name, the order or the active preset has changed. A preset whose
// routing alone changed causes no rebuild, because the rows don't show routing.
void AudioPatchSettings::refreshPresets() {
    const ShowOptions& options = groups_.document.showOptions();
    std::vector<std::pair<std::string, std::string>> presets;
    for (const auto& p : options.patchPresets)
        presets.emplace_back(p.id.string(), p.name);
    const std::string active = options.activePatchPresetId ? options.activePatchPresetId->string() : std::string();
    // The count check matters on the first call with no presets: both copies already match, but
    // the "No presets yet." line still has to be made. After that the layout holds at least one
    // widget.
    if (presets == presetsShown_ && active == activeShown_ && presetList_->count() > 0) return;
    presetsShown_ = presets;
    activeShown_ = active;
    while (QLayoutItem* item = presetList_->takeAt(0)) {
        // deleteLater keeps a row alive until control returns to the event loop, so a click on its
        // own Load or Delete button can finish first.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (options.patchPresets.empty()) {
        auto* none =
            ShellStyle::label(QStringLiteral("No presets yet."), QVFonts::system(12), toQColor(QVColor::muted), this);
        none->setObjectName(QStringLiteral("presetNone"));
        presetList_->addWidget(none);
        return;
    }
    for (const AudioPatchPreset& preset : options.patchPresets) {
        // With no active preset set, this is false for each row and none is marked as loaded.
        const bool isActive = options.activePatchPresetId == preset.id;
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("presetRow"));
        auto* line = patchPageRow(8);
        row->setLayout(line);
        auto* name = new ElidedLabel(row);
        name->setObjectName(QStringLiteral("presetName"));
        name->setFont(QVFonts::system(13, isActive ? QFont::DemiBold : QFont::Normal));
        name->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::text).name()));
        name->setFullText(fromStd(preset.name));
        line->addWidget(name, 0, Qt::AlignVCenter);
        if (isActive) {
            auto* loaded = ShellStyle::label(QStringLiteral("loaded"), QVFonts::system(10, QFont::Bold),
                                             toQColor(QVColor::accent), row);
            loaded->setObjectName(QStringLiteral("presetLoaded"));
            line->addWidget(loaded, 0, Qt::AlignVCenter);
        }
        line->addStretch(1);
        // The id is copied for the two click handlers. The preset reference belongs to the
        // document's list and may no longer be valid by the time a button is pressed.
        const Uuid id = preset.id;
        auto* load = borderedButton(QStringLiteral("Load"), QStringLiteral("presetLoad"), row);
        connect(load, &QPushButton::clicked, this, [this, id] { groups_.patch.loadPatchPreset(id); });
        line->addWidget(load, 0, Qt::AlignVCenter);
        auto* remove = borderedButton(QStringLiteral("Delete"), QStringLiteral("presetDelete"), row);
        connect(remove, &QPushButton::clicked, this, [this, id] { groups_.patch.deletePatchPreset(id); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        presetList_->addWidget(row);
    }
}

// Picks rows by object name, which leaves out the "No presets yet." label. With no presets the
// result is an empty list.
QList<QWidget*> AudioPatchSettings::presetRows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < presetList_->count(); ++i)
        if (QWidget* w = presetList_->itemAt(i)->widget(); w && w->objectName() == QLatin1String("presetRow"))
            rows << w;
    return rows;
}

// There is no range check: the bus must be one that has a slot in rows_.
patch::BusRow* AudioPatchSettings::row(AudioBusId bus) const { return rows_[std::size_t(bus)]; }

} // namespace qv
