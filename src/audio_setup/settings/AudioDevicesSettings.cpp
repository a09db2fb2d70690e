/*
 * Builds the Devices settings page and keeps its controls in step with the store. An operator's
 * choice goes to the patch or the services first, and refresh() then reads the result back, so a
 * control shows what was really accepted and not what was clicked. Changes from elsewhere, such as
 * a plugged device or a new warning, ask redraw_ for a later refresh. The refresh functions block
 * the controls' signals and replace entries only when they differ, so a redraw neither writes to
 * the store nor disturbs an unchanged list.
 */
#include "audio_setup/settings/AudioDevicesSettings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

#include "audio_setup/settings/AudioDevicesRules.h"
#include "audio_setup/window/PatchRegionKit.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/SettingsCard.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/rules/IoPatchRules.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

/// An output picker that is not redrawn while its list is open: the operator's choice is made from the
/// entries they see, and a device that left meanwhile is refused by the store. It redraws once closed.
class OutputDevicePicker final : public QComboBox {
public:
    OutputDevicePicker(std::function<void()> closed, QWidget* parent) : QComboBox(parent), closed_(std::move(closed)) {}
    bool listOpen() const { return view()->isVisible(); }
    void hidePopup() override {
        // The base class has to close the list first: as long as listOpen() is true,
        // refreshPickers leaves this box alone.
        QComboBox::hidePopup();
        closed_();
    }

private:
    std::function<void()> closed_;
};

QComboBox* fitPicker(QComboBox* box, const QString& name, int maxWidth) {
    box->setObjectName(name);
    box->setFont(QVFonts::system(13));
    // Long device names are cut in the closed box, never widen the page; the open list shows them whole.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width asked for comes from 12 characters and not from the longest entry; the Expanding
    // policy below lets the box grow from there up to maxWidth.
    box->setMinimumContentsLength(12);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMaximumWidth(maxWidth);
    return box;
}

QLabel* monoReadout(const QString& name, QWidget* parent) {
    QLabel* line = ShellStyle::label({}, QVFonts::mono(11), toQColor(QVColor::muted), parent);
    line->setObjectName(name);
    line->setWordWrap(true);
    // Ignored makes the layout disregard the text's own width, so a long status line wraps within
    // the card instead of pushing it wider.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return line;
}

QLabel* mutedLine(const QString& text, const QString& name, QWidget* parent) {
    QLabel* line = settingsNote(text, parent);
    line->setObjectName(name);
    return line;
}

/// A caption over a picker, 6 px apart.
QWidget* captionedPicker(const QString& caption, QComboBox* picker, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(ShellStyle::label(caption, QVFonts::mono(10, QFont::Bold), toQColor(QVColor::muted), column));
    // Adding the picker to this layout also moves it under the new column widget, whatever parent
    // it was made with.
    stack->addWidget(picker);
    return column;
}

/// A picker on the card's leading side, up to its own maximum width: the row, not the picker, takes the
/// card's width, so the card's wrapping lines keep all of it.
QHBoxLayout* leadingPickerRow(QComboBox* picker) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(picker, 1);
    // With factor 0 the spacer gets only what the picker cannot use: in a row 600 wide, a picker
    // limited to 440 leaves it 160.
    row->addStretch(0);
    return row;
}

void setTextIfChanged(QLabel* label, const QString& text) {
    // A refresh that brings the same text leaves the label untouched.
    if (label->text() != text) label->setText(text);
}

/// Index of the entry carrying `value`; -1 (nothing shown chosen) when none does.
int entryFor(const QComboBox* box, const QVariant& value) { return box->findData(value); }

} // namespace

AudioDevicesSettings::AudioDevicesSettings(AudioPatch& patch, ShowDocument& document, Playback& playback,
                                           ShellState& shell, ViewServices& services, QWidget* parent)
    : QWidget(parent), patch_(patch), document_(document), playback_(playback), shell_(shell), services_(services) {
    setObjectName(QStringLiteral("audioDevicesPane"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(this);
    outer->addWidget(column);
    column->add(projectNote(column));

    // This has to exist before the pickers are made, because each of them takes a guarded pointer
    // to it for the moment its list closes.
    redraw_ = new patch::RedrawLater(this, [this] { refresh(); });
    const auto picker = [this](const QString& name) {
        // A picker hidden while the pane goes (its parent half destroyed) asks the redraw only while it lives.
        auto* box = new OutputDevicePicker(
            [redraw = QPointer<patch::RedrawLater>(redraw_)] {
                if (redraw) redraw->request();
            },
            this);
        return fitPicker(box, name, 440);
    };

    auto* houseCard = column->add(new SettingsCard(
        "House output",
        "The playback device. This is the same picker as Broadcast on the transport dock. Choosing one applies now."));
    house_ = picker(QStringLiteral("housePicker"));
    houseCard->addLayout(leadingPickerRow(house_));
    // The line starts empty; refreshPickers fills it from the device now in use.
    houseDetail_ = houseCard->add(mutedLine({}, QStringLiteral("houseDetail"), houseCard));
    monitorModeNote_ = houseCard->add(mutedLine("Monitor mode is on, so new cues go to the monitor device. The house "
                                                "device stays selected for when you turn that off.",
                                                QStringLiteral("monitorModeNote"), houseCard));

    auto* monitorCard = column->add(new SettingsCard(
        "Monitor output",
        "Operator headphones or a cue wedge. Same picker as Monitor on the dock. Choosing one applies now."));
    monitor_ = picker(QStringLiteral("monitorPicker"));
    monitorCard->addLayout(leadingPickerRow(monitor_));
    monitorDetail_ = monitorCard->add(mutedLine({}, QStringLiteral("monitorDetail"), monitorCard));
    monitorMode_ = monitorCard->add(new QCheckBox("Monitor mode — new cues play here", monitorCard));
    monitorMode_->setObjectName(QStringLiteral("monitorModeToggle"));
    monitorMode_->setFont(QVFonts::system(13));
    themed::showOffStateClearly(monitorMode_);

    auto* timingCard = column->add(
        new SettingsCard("Sample rate and buffer",
                         "These apply now. They also push the current patch, so a rate change is not a silent draft."));
    rate_ = fitPicker(new QComboBox(timingCard), QStringLiteral("ratePicker"), 180);
    // The rate is stored with the entry as a 64-bit number, the same type refreshTiming searches
    // for; the label is only for reading.
    for (std::int64_t hz : devices::kSampleRates)
        rate_->addItem(themed::qs(devices::rateLabel(hz)), QVariant::fromValue<qint64>(hz));
    buffer_ = fitPicker(new QComboBox(timingCard), QStringLiteral("bufferPicker"), 220);
    for (std::int64_t samples : rules::kPatchBufferSizes)
        buffer_->addItem(themed::qs(devices::bufferLabel(samples)), QVariant::fromValue<qint64>(samples));
    // Side by side at their widest, the room left over after them.
    rate_->setMinimumWidth(rate_->maximumWidth());
    // Minimum and maximum are now equal, so these two boxes keep a fixed width although fitPicker
    // made them expanding.
    buffer_->setMinimumWidth(buffer_->maximumWidth());
    auto* timingRow = new QHBoxLayout;
    timingRow->setSpacing(16);
    timingRow->addWidget(captionedPicker("SAMPLE RATE", rate_, timingCard));
    timingRow->addWidget(captionedPicker("BUFFER", buffer_, timingCard));
    timingRow->addStretch(1);
    timingCard->addLayout(timingRow);
    engineRate_ = timingCard->add(monoReadout(QStringLiteral("engineRate"), timingCard));
    statusLine_ = timingCard->add(monoReadout(QStringLiteral("ioStatusLine"), timingCard));

    auto* inputCard =
        column->add(new SettingsCard("Input", "Not on the cue path. Reserved for a return or talkback later."));
    input_ = fitPicker(new QComboBox(inputCard), QStringLiteral("inputPicker"), 440);
    inputCard->addLayout(leadingPickerRow(input_));

    check_ = column->add(new SettingsCard("Check"));
    warnings_ = new QWidget(check_);
    warnings_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); // before adding: it spans the card
    check_->add(warnings_);
    auto* warningStack = new QVBoxLayout(warnings_);
    warningStack->setContentsMargins(0, 0, 0, 0);
    warningStack->setSpacing(6);

    auto* actions = new QWidget(column);
    actions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto button = [actions](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, actions);
        b->setObjectName(name);
        // In a dialog Qt makes push buttons auto-default, and Return could then press one of
        // these, Stop all audio among them.
        b->setAutoDefault(false);
        return b;
    };
    refresh_ = button("Refresh devices", QStringLiteral("refreshDevices"));
    openPatch_ = button("Open patch", QStringLiteral("openPatch"));
    stopAll_ = button("Stop all audio", QStringLiteral("stopAllAudio"));
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
    row->addWidget(openPatch_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(stopAll_, 0, Qt::AlignVCenter);
    column->add(actions);

    // The operator's own actions only (activated, clicked): a redraw under a blocker never writes back.
    connect(house_, &QComboBox::activated, this, [this](int index) { chooseOutput(house_, index); });
    // Both output pickers share one handler, which tells them apart by the pointer passed in.
    connect(monitor_, &QComboBox::activated, this, [this](int index) { chooseOutput(monitor_, index); });
    connect(monitorMode_, &QCheckBox::clicked, this, [this](bool on) {
        // The command flips the mode and does not set it, so it is sent only when the box and the
        // mode disagree; otherwise it would turn the mode the wrong way.
        if (on != playback_.modes().monitorMode())
            services_.perform(ShowCommand::of(ShowCommand::Kind::toggleMonitorMode));
        // If the mode did not change, this puts the tick back to what the store says.
        refresh();
    });
    connect(rate_, &QComboBox::activated, this, [this](int index) {
        patch_.selectSampleRate(rate_->itemData(index).toLongLong());
        // The box returns to the rate held in the show options, which need not be the one just
        // picked.
        refresh();
    });
    connect(buffer_, &QComboBox::activated, this, [this](int index) {
        patch_.selectBufferSize(buffer_->itemData(index).toLongLong());
        refresh();
    });
    connect(input_, &QComboBox::activated, this, [this](int index) {
        const std::string id = input_->itemData(index).toString().toStdString();
        // An entry with an empty id stands for no input device and is passed on as no value.
        patch_.selectInputDevice(id.empty() ? std::nullopt : std::optional(id));
        refresh();
    });
    connect(refresh_, &QPushButton::clicked, this, [this] {
        // This handler does not call refresh() itself; the page follows through the device and
        // warning signals connected below.
        patch_.refreshDevices();
        patch_.refreshIoHealthWarnings();
        shell_.setStatusMessage("Devices refreshed");
    });
    // The hub replaces this pane with the Patch pane while the handler runs; it goes once it returns.
    connect(openPatch_, &QPushButton::clicked, this, [this] { patch_.openAudioPatchSettings(); });
    connect(stopAll_, &QPushButton::clicked, this, [this] { services_.perform(ShowCommand::stopAll(false)); });

    // These signals can arrive while a list is open or in the middle of other work, so they ask
    // for a redraw instead of refreshing on the spot. redraw_ is also the context object of the
    // connections, which therefore end with it.
    const auto later = [this] { redraw_->request(); };
    connect(&services_.live(), &LiveSound::devicesChanged, redraw_, later);
    connect(&document_, &ShowDocument::showOptionsChanged, redraw_, later);
    connect(&patch_, &AudioPatch::ioHealthWarningsChanged, redraw_, later);
    connect(&playback_.modes(), &TransportModes::monitorModeChanged, redraw_, later);
    // Fills the pickers and lines once now, so that the page is complete before any signal
    // arrives.
    refresh();
}

void AudioDevicesSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Devices may have come or gone while the page was hidden, so they are looked up again on
    // every show, before refresh() reads the lists.
    patch_.refreshDevices();
    patch_.refreshIoHealthWarnings();
    refresh();
}

// Reads everything again from the store. It may be called at any time, since each part blocks its
// controls' signals and so cannot set off the handlers that call it.
void AudioDevicesSettings::refresh() {
    refreshPickers();
    refreshTiming();
    refreshInput();
    refreshWarnings();
}

void AudioDevicesSettings::chooseOutput(QComboBox* picker, int index) {
    // The entry carries the device's numeric id, so the choice does not depend on the title or on
    // the position in the list.
    const auto id = picker->itemData(index).toUInt();
    if (picker == house_)
        patch_.selectBroadcastOutputDevice(id);
    else
        patch_.selectMonitorOutputDevice(id);
    refresh(); // a refused choice shows the engine's device again
}

// Redraws both output pickers from one reading of the device list, so they offer the same entries,
// and then the detail lines and the monitor mode controls.
void AudioDevicesSettings::refreshPickers() {
    const LiveSound& live = services_.live();
    const auto devices = live.outputDevices();
    const auto detailed = live.detailedOutputDevices();
    const bool busy = live.devicesBusy();
    const bool monitorMode = playback_.modes().monitorMode();

    std::vector<std::pair<QString, std::uint32_t>> entries;
    for (const auto& d : devices)
        entries.emplace_back(themed::qs(devices::outputTitle(d, detailed)), d.id);
    // Keeps a readable entry in the box when there are no devices; the box is disabled below in
    // that case.
    if (entries.empty()) entries.emplace_back("No outputs", 0);

    const auto fill = [&](QComboBox* box, std::optional<std::uint32_t> selected, bool disabled) {
        // The cast holds because only house_ and monitor_ are passed in, and both were made as
        // OutputDevicePicker. Nothing is lost by returning early, as closing the list asks for
        // another redraw.
        if (static_cast<OutputDevicePicker*>(box)->listOpen()) return;
        const QSignalBlocker quiet(box);
        // Titles are compared as well as ids, because a title also changes when a device is
        // renamed, changes its channel count or becomes the system default.
        bool same = box->count() == int(entries.size());
        for (int i = 0; same && i < box->count(); ++i)
            same = box->itemText(i) == entries[std::size_t(i)].first &&
                   box->itemData(i).toUInt() == entries[std::size_t(i)].second;
        if (!same) {
            box->clear();
            for (const auto& [title, id] : entries)
                box->addItem(title, QVariant::fromValue<uint>(id));
        }
        // No device known is 0, which no listed device carries.
        box->setCurrentIndex(devices.empty() ? 0 : entryFor(box, QVariant::fromValue<uint>(selected.value_or(0))));
        // Both pickers are locked while devices settle or when there are none. The house picker is
        // locked in monitor mode too, as the calls below show.
        box->setEnabled(!disabled && !busy && !devices.empty());
        box->setToolTip(busy ? "Audio devices are settling after a plug change" : "Playback device");
    };
    fill(house_, live.broadcastDeviceID(), monitorMode);
    fill(monitor_, live.monitorDeviceID(), false);
    setTextIfChanged(houseDetail_, themed::qs(devices::deviceDetail(live.broadcastDeviceID(), detailed)));
    setTextIfChanged(monitorDetail_, themed::qs(devices::deviceDetail(live.monitorDeviceID(), detailed)));
    monitorModeNote_->setVisible(monitorMode);
    // Ticking the box from code must not look like an operator's action, so its signals are
    // blocked here.
    const QSignalBlocker quiet(monitorMode_);
    monitorMode_->setChecked(monitorMode);
}

void AudioDevicesSettings::refreshTiming() {
    const auto& io = document_.showOptions().io;
    {
        const QSignalBlocker quiet(rate_);
        // A stored rate that is not offered, such as 192000, finds no entry: the index becomes -1
        // and the box shows no choice, while the option itself stays as it is.
        rate_->setCurrentIndex(entryFor(rate_, QVariant::fromValue<qint64>(io.sampleRate)));
    }
    {
        const QSignalBlocker quiet(buffer_);
        buffer_->setCurrentIndex(entryFor(buffer_, QVariant::fromValue<qint64>(io.bufferSamples)));
    }
    // The picker shows the configured rate and this line the rate the engine reports, so a
    // difference between the two can be seen.
    setTextIfChanged(engineRate_, themed::qs(devices::engineRateLine(patch_.engineReportedRate())));
    setTextIfChanged(statusLine_, themed::qs(patch_.ioStatusLine()));
}

void AudioDevicesSettings::refreshInput() {
    const auto choices = devices::inputChoices(services_.live().detailedInputDevices());
    const QSignalBlocker quiet(input_);
    // The entries are replaced only when the count, a title or an id differs; the loop stops at
    // the first difference.
    bool same = input_->count() == int(choices.size());
    for (int i = 0; same && i < input_->count(); ++i)
        same = input_->itemText(i) == themed::qs(choices[std::size_t(i)].title) &&
               input_->itemData(i).toString() == themed::qs(choices[std::size_t(i)].id);
    if (!same) {
        input_->clear();
        for (const auto& c : choices)
            input_->addItem(themed::qs(c.title), themed::qs(c.id));
    }
    // A stored device that is gone matches no entry: nothing is shown chosen, and the id stays stored.
    const auto& stored = document_.showOptions().io.primaryInputDeviceId;
    input_->setCurrentIndex(entryFor(input_, themed::qs(stored.value_or(""))));
}

void AudioDevicesSettings::refreshWarnings() {
    const auto& warnings = patch_.ioHealthWarnings();
    // The labels on the page serve as the record of what was last shown, so no separate copy of
    // the warnings is kept. They are found in the order they were added, which is the order of the
    // warnings.
    const auto lines = warnings_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    bool same = lines.size() == qsizetype(warnings.size());
    for (qsizetype i = 0; same && i < lines.size(); ++i)
        same = lines[i]->text() == themed::qs(warnings[std::size_t(i)]);
    if (!same) {
        // Deleting a label also takes it out of the layout, so the new lines start from an empty
        // stack.
        qDeleteAll(lines);
        for (const auto& w : warnings) {
            QLabel* line = mutedLine(themed::qs(w), QStringLiteral("healthWarning"), warnings_);
            line->setFont(QVFonts::system(12));
            warnings_->layout()->addWidget(line);
        }
    }
    // Without warnings the whole card goes, title included, instead of standing empty.
    check_->setVisible(!warnings.empty());
}

} // namespace qv
