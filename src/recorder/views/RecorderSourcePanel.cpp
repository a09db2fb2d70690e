/*
 * Builds the column of source controls once and afterwards only refreshes it from the recorder.
 * Choices in the application, device and format pickers go straight to the recorder through the
 * tag stored with the item, while a refresh press and a change of source type leave as signals.
 * sync() is the way back: it refills the pickers, turns to the page of the current mode and locks
 * the controls while a take is active. The take name lives in its line edit alone, and sync()
 * leaves its text as typed.
 */
#include "recorder/views/RecorderSourcePanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SegmentedPicker.h"

namespace qv::recorderviews {

namespace {

// The order is shared: one index picks the label in the segmented picker, the mode here and the
// page in the stacked widget, so all three must be reordered together. Index 1, for instance, is
// the application source throughout.
constexpr SourceMode kModes[] = {SourceMode::system, SourceMode::application, SourceMode::device};

// A mode that is not in kModes falls back to 0, the system page, so the result can be used as a
// page index unchecked.
int modeIndex(SourceMode mode) {
    for (int i = 0; i < 3; ++i)
        if (kModes[i] == mode) return i;
    return 0;
}

QComboBox* sourcePicker(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

/// Refills a picker from (name, tag) items, or with the one untagged `emptyText` item; the current item
/// is the one tagged `selected` (none when no tag matches). Quiet: only the operator's choices report.
template <class List>
void refillPicker(QComboBox* box, const List& items, const std::string& selected, const char* emptyText) {
    // Clearing and adding items moves the current index, which would otherwise emit change signals
    // halfway through the refill.
    const QSignalBlocker quiet(box);
    box->clear();
    if (items.empty()) box->addItem(QString::fromUtf8(emptyText), QString());
    for (const auto& item : items)
        box->addItem(QString::fromStdString(item.name), QString::fromStdString(item.id));
    // A combo box makes the first item added to it current by itself. When no tag matches,
    // findData gives -1, which clears that choice, so the box does not show a source the recorder
    // has not selected.
    box->setCurrentIndex(box->findData(QString::fromStdString(selected)));
}

} // namespace

RecorderSourcePanel::RecorderSourcePanel(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(sectionLabel(QStringLiteral("CAPTURE SOURCE")));
    titleRow->addStretch(1);
    refresh_ = new QPushButton(this);
    refresh_->setObjectName("recorder.refresh");
    refresh_->setFlat(true);
    // In a dialog, an auto-default button can be pressed by Enter typed in another field, such as
    // the take name.
    refresh_->setAutoDefault(false);
    refresh_->setIcon(ShellIcons::icon("arrow.clockwise", tone(QVColor::muted), 14));
    refresh_->setIconSize(QSize(14, 14));
    refresh_->setToolTip(QStringLiteral("Refresh applications and audio devices"));
    refresh_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
    connect(refresh_, &QPushButton::clicked, this, &RecorderSourcePanel::refreshRequested);
    titleRow->addWidget(refresh_);
    column->addLayout(titleRow);

    sourceType_ = new SegmentedPicker(
        {QStringLiteral("System"), QStringLiteral("Application"), QStringLiteral("Input Device")}, 11, 10, this);
    sourceType_->setObjectName("recorder.sourceType");
    connect(sourceType_, &SegmentedPicker::chosen, this, [this](int index) {
        // Keeps the array access below within the three entries of kModes.
        if (index < 0 || index > 2) return;
        emit sourceModeChosen(kModes[index]);
    });
    column->addWidget(sourceType_);

    sourceControl_ = new QStackedWidget(this);
    auto* systemRow = new QWidget(sourceControl_);
    systemRow->setMinimumHeight(24);
    auto* systemLine = new QHBoxLayout(systemRow);
    systemLine->setContentsMargins(0, 0, 0, 0);
    systemLine->setSpacing(7);
    auto* screen = new QLabel(systemRow);
    screen->setPixmap(
        ShellIcons::pixmap("desktopcomputer", tone(QVColor::accent), 15, QFont::Normal, devicePixelRatioF()));
    systemLine->addWidget(screen);
    systemLine->addWidget(themed::makeLabel(QStringLiteral("The system's default output mix"),
                                            QVFonts::system(11, QFont::DemiBold), tone(QVColor::text), systemRow));
    systemLine->addStretch(1);
    sourceControl_->addWidget(systemRow);
    applications_ = sourcePicker("recorder.application", sourceControl_);
    // activated fires on the user's choice and not on setCurrentIndex, so refilling the picker
    // from the recorder cannot write back into it.
    connect(applications_, &QComboBox::activated, this, [this](int index) {
        recorder_.setSelectedSourceID(applications_->itemData(index).toString().toStdString());
    });
    sourceControl_->addWidget(applications_);
    devices_ = sourcePicker("recorder.device", sourceControl_);
    connect(devices_, &QComboBox::activated, this,
            [this](int index) { recorder_.setSelectedDeviceID(devices_->itemData(index).toString().toStdString()); });
    sourceControl_->addWidget(devices_);
    // Fixed in height, so spare room in the column goes to the stretch at its foot and not into
    // this row.
    sourceControl_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(sourceControl_);

    description_ = themed::makeLabel({}, QVFonts::system(10, QFont::Medium), tone(QVColor::muted), this);
    description_->setObjectName("recorder.sourceDescription");
    description_->setWordWrap(true);
    column->addWidget(description_);
    column->addSpacing(2);

    column->addWidget(sectionLabel(QStringLiteral("TAKE NAME")));
    title_ = new QLineEdit(QString::fromUtf8(kDefaultTakeTitle), this);
    title_->setObjectName("recorder.title");
    title_->setPlaceholderText(QString::fromUtf8(kDefaultTakeTitle));
    column->addWidget(title_);

    column->addWidget(sectionLabel(QStringLiteral("RECORDING FORMAT")));
    format_ = new QComboBox(this);
    format_->setObjectName("recorder.format");
    // The enum value is stored as an int tag: the handler below casts it back and fillPickers()
    // searches for it, so neither depends on the order of the items. The text is passed with its
    // length and so needs no terminating null.
    for (capture::RecordingFormat f : capture::kRecordingFormats)
        format_->addItem(QString::fromUtf8(capture::displayText(f).data(), qsizetype(capture::displayText(f).size())),
                         int(f));
    connect(format_, &QComboBox::activated, this, [this](int index) {
        recorder_.setRecordingFormat(capture::RecordingFormat(format_->itemData(index).toInt()));
    });
    column->addWidget(format_);

    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(8);
    static_assert(capture::kRecordingChannels == 2, "the channels tile says STEREO");
    formatRow->addWidget(formatTile(QStringLiteral("SAMPLE RATE"),
                                    QStringLiteral("%1 kHz").arg(capture::kRecordingSampleRate / 1000), this),
                         1);
    formatRow->addWidget(formatTile(QStringLiteral("CHANNELS"), QStringLiteral("STEREO"), this), 1);
    column->addLayout(formatRow);
    column->addStretch(1);

    // Comes last, because sync() touches nearly every control created above.
    sync();
}

QString RecorderSourcePanel::title() const { return title_->text(); }

void RecorderSourcePanel::fillPickers() {
    refillPicker(applications_, applicationSources(recorder_), recorder_.selectedSourceID(),
                 "No audio applications available");
    refillPicker(devices_, recorder_.inputDevices(), recorder_.selectedDeviceID(), "No audio input devices available");
    const QSignalBlocker quiet(format_);
    format_->setCurrentIndex(format_->findData(int(recorder_.recordingFormat())));
}

// Can be called at any time after construction. The pickers are refilled first, and the enabled
// states are then worked out from the same recorder lists.
void RecorderSourcePanel::sync() {
    fillPickers();
    const SourceMode mode = recorder_.sourceMode();
    const bool locked = recorder_.isTakeActive();
    const bool hasApplications = !applicationSources(recorder_).empty();
    sourceType_->setCurrent(modeIndex(mode));
    sourceControl_->setCurrentIndex(modeIndex(mode));
    description_->setText(QString::fromStdString(sourceDescription(mode, hasApplications)));
    refresh_->setEnabled(!locked);
    sourceType_->setEnabled(!locked);
    // An empty list leaves its picker showing the placeholder text. Disabling it keeps that item
    // from being chosen and its tag from being sent to the recorder as a source.
    applications_->setEnabled(!locked && hasApplications);
    devices_->setEnabled(!locked && !recorder_.inputDevices().empty());
    title_->setEnabled(!locked);
    format_->setEnabled(!locked);
}

} // namespace qv::recorderviews
