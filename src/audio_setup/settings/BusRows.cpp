/*
 * Builds one bus's row of controls and keeps it in step with the store. Data comes in through
 * refresh(), which the constructor calls once the controls exist, and edits go out through
 * callbacks that call the patch group. Nothing is cached between the two, so a control shows a
 * store change only after the next refresh(). That redraw must stay silent, or it would come back
 * as an edit; signal blockers and slots that answer only to the operator see to this.
 */
#include "audio_setup/settings/BusRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "audio_setup/settings/BusNameField.h"
#include "audio_setup/settings/BusRowRules.h"
#include "audio_setup/settings/ChannelPicker.h"
#include "model/BoardTheme.h"
#include "model/TextTrim.h"
#include "model/json/JsonFwd.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ShellStyle.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"

namespace qv::patch {

namespace {

const QColor kRowFill{18, 23, 34};
const QColor kRowStroke{44, 53, 72};

QLabel* fixedCaption(const QString& text, int width, QWidget* parent) {
    auto* label = ShellStyle::label(text, QVFonts::system(11, QFont::Medium), toQColor(QVColor::muted), parent);
    label->setFixedWidth(width);
    return label;
}

// Compared first because setting a style sheet makes Qt work out the label's style again, even
// when the text is the same.
void setLabelColor(QLabel* label, const QColor& color) {
    const QString sheet = QStringLiteral("color: %1;").arg(color.name());
    if (label->styleSheet() != sheet) label->setStyleSheet(sheet);
}

QString qText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

BusRow::BusRow(AudioBusId bus, const PatchViewContext& groups, QWidget* parent)
    : QWidget(parent), bus_(bus), groups_(groups) {
    setObjectName(QStringLiteral("busRow.") +
                  QString::fromLatin1(json::toRaw(bus).data(), qsizetype(json::toRaw(bus).size())));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    name_ = new BusNameField(
        qText(groups_.document.showOptions().bus(bus).name), [this](const QString& name) { rename(name); }, this);
    name_->setObjectName(QStringLiteral("busName"));
    first->addWidget(name_, 0, Qt::AlignVCenter);
    auto* role = ShellStyle::label(qText(busRoleCaption(bus)), QVFonts::system(11), toQColor(QVColor::muted), this);
    role->setObjectName(QStringLiteral("busRole"));
    first->addWidget(role, 0, Qt::AlignVCenter);
    // The stretch pushes the route to the right edge; the fixed 8 px after it keep a gap when a
    // long name leaves no room to stretch.
    first->addStretch(1);
    first->addSpacing(8);
    route_ = new QLabel(this);
    route_->setObjectName(QStringLiteral("busRoute"));
    route_->setFont(QVFonts::mono(12));
    route_->setTextFormat(Qt::PlainText);
    first->addWidget(route_, 0, Qt::AlignVCenter);
    stack->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(10);
    second->addWidget(fixedCaption(QStringLiteral("Left"), 32, this));
    // Two channels and no selection are only a start: the refresh() at the end of the constructor
    // sets the real offer. The callback receives the channel counted from 0, so "Out 3" arrives as
    // 2.
    left_ = channelPicker(
        2, -1, false, [this](std::int64_t c) { groups_.patch.setRouteChannel(bus_, AudioPatch::RouteSide::left, c); },
        this);
    left_->setObjectName(QStringLiteral("busLeft"));
    left_->setFixedWidth(110);
    second->addWidget(left_);
    second->addWidget(fixedCaption(QStringLiteral("Right"), 36, this));
    // Here "Mono" is allowed, and picking it sends -1 as the right channel.
    right_ = channelPicker(
        2, -1, true, [this](std::int64_t c) { groups_.patch.setRouteChannel(bus_, AudioPatch::RouteSide::right, c); },
        this);
    right_->setObjectName(QStringLiteral("busRight"));
    right_->setFixedWidth(110);
    second->addWidget(right_);
    second->addSpacing(8);
    // The level slider takes the room first (up to its 140 px); the gap only what is left.
    second->addStretch(0);

    mute_ = new QCheckBox(QStringLiteral("Mute"), this);
    mute_->setObjectName(QStringLiteral("busMute"));
    mute_->setFont(QVFonts::system(12));
    // `clicked` is raised by the operator's click and not by setChecked(), so a redraw cannot
    // toggle the store through this slot. The on switch below relies on the same rule.
    connect(mute_, &QCheckBox::clicked, this, [this](bool m) { groups_.patch.setBusMute(bus_, m); });
    second->addWidget(mute_);

    level_ = new QSlider(Qt::Horizontal, this);
    level_->setObjectName(QStringLiteral("busLevel"));
    // QSlider holds whole numbers, so the level 0 to 1 is spread over 1000 steps: position 250 is
    // stored as 0.25.
    level_->setRange(0, kLevelSteps);
    level_->setMinimumWidth(60);
    level_->setMaximumWidth(140);
    // Every step of a drag reaches the engine; a redraw sets the slider under a blocker.
    connect(level_, &QSlider::valueChanged, this, [this](int v) {
        const float volume = float(v) / float(kLevelSteps);
        groups_.patch.setBusLevel(bus_, volume, true);
    });
    second->addWidget(level_, 1);

    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("busLevelText"));
    percent_->setFont(QVFonts::mono(11));
    // A fixed width keeps the controls after it from shifting when the readout goes from "9" to
    // "100".
    percent_->setFixedWidth(28);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelColor(percent_, toQColor(QVColor::text));
    second->addWidget(percent_);

    tone_ = new QPushButton(QStringLiteral("Tone"), this);
    tone_->setObjectName(QStringLiteral("busTone"));
    tone_->setFont(QVFonts::system(11));
    // In a QDialog, Return can click an auto-default button, while here Return belongs to the name
    // field.
    tone_->setAutoDefault(false);
    connect(tone_, &QPushButton::clicked, this, [this] { groups_.patch.sendBusTestTone(bus_); });
    second->addWidget(tone_);

    on_ = new QCheckBox(QStringLiteral("On"), this);
    on_->setObjectName(QStringLiteral("busOn"));
    on_->setFont(QVFonts::system(11));
    on_->setToolTip(QStringLiteral("Enable this bus"));
    connect(on_, &QCheckBox::clicked, this, [this](bool e) { groups_.patch.setBusEnabled(bus_, e); });
    second->addWidget(on_);
    stack->addLayout(second);

    // Must stay last: refresh() uses every control created above without checking for null.
    refresh();
}

void BusRow::refresh() {
    const ShowOptions& options = groups_.document.showOptions();
    const AudioBusChannel channel = options.bus(bus_);
    const BusChannelMap map = options.io.mapFor(bus_);
    // Held in a local because ListedOutputs keeps only a reference to the list, which has to live
    // until channelCount() returns.
    const auto devices = groups_.live.detailedOutputDevices();
    const int count = channelCount(bus_, map, options.io,
                                   {devices, groups_.live.monitorDeviceID(), groups_.live.primaryOutputChannelCount()});

    // Without the second argument, a field that has focus keeps what the operator is typing.
    name_->setName(qText(channel.name));
    const QString route = qText(routeLine(map));
    if (route_->text() != route) route_->setText(route);
    setLabelColor(route_, toQColor(map.outputChannels.empty() ? QVColor::muted : QVColor::text));
    left_->setChannels(count, leftChannel(map));
    right_->setChannels(count, rightChannel(map));

    // setValue() raises valueChanged, whose slot would store the rounded position as a new level:
    // a stored 0.5004 would become 0.5. The blockers last until the function returns.
    const QSignalBlocker quietMute(mute_), quietLevel(level_), quietOn(on_);
    mute_->setChecked(channel.muted);
    // The slider gets a bounded value, while the readout below uses the stored one: a level of 1.5
    // puts the slider at its end and shows "150". NaN and infinity put the slider at 0.
    const float volume = std::isfinite(channel.volume) ? std::clamp(channel.volume, 0.0f, 1.0f) : 0.0f;
    // While the operator holds the handle, the slider is left where it is; otherwise a redraw
    // during a drag could pull it away.
    if (!level_->isSliderDown()) level_->setValue(int(std::lround(volume * kLevelSteps)));
    const QString percent = qText(levelPercentText(channel.volume));
    if (percent_->text() != percent) percent_->setText(percent);
    on_->setChecked(channel.enabled);
}

// The name field's commit callback holds a pointer to this row, so a late commit would call
// rename() on a row already destroyed.
BusRow::~BusRow() {
    // Its fields go after it, while it is only a QWidget; the show may already be another one.
    name_->blockSignals(true);
}

// Runs each time the field finishes editing. The stored name is copied before the edit, so the
// comparison does not depend on what renameBus() changes.
void BusRow::rename(const QString& typed) {
    const std::string stored = groups_.document.showOptions().bus(bus_).name;
    const std::string name = typed.toStdString();
    // Leaving the field unchanged (or blank on a bus that already has its own title) is no edit.
    const bool blank = trimmingWhitespace(name).empty();
    // If the stored name is the title "Aux 1", typing only spaces sends nothing and the field goes
    // back to "Aux 1". If the stored name is "Band", the same spaces are sent as a rename.
    if (name != stored && !(blank && stored == title(bus_))) groups_.patch.renameBus(bus_, name);
    // The field shows what the store kept (a blank name falls back to the bus's title), focus or not.
    name_->setName(qText(groups_.document.showOptions().bus(bus_).name), true);
}

void BusRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), kRowFill, kRowStroke, 8);
}

// The parent owns the row; with a null parent, the caller has to delete it.
BusRow* busRow(AudioBusId bus, const PatchViewContext& groups, QWidget* parent) {
    return new BusRow(bus, groups, parent);
}

} // namespace qv::patch
