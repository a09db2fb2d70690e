/*
 * Shows the patch's device settings in four combo boxes and turns a user's pick into a store edit.
 * build() creates the widgets and connects them, a pick goes to the patch store, and the change
 * signals of the show options and device lists lead back to redraw() through the RedrawLater.
 * redraw() fills the pickers with their signals blocked. It dereferences the pickers and notes, so
 * build() has to run first.
 */
#include "audio_setup/window/PatchTimingStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "audio_setup/PatchDerived.h"
#include "audio_setup/settings/AudioDevicesRules.h"
#include "audio_setup/window/PatchRegionKit.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/rules/IoPatchRules.h"
#include "store/patch/AudioPatch.h"

namespace qv {

namespace {

// One picker line and the value kept as its item data. Equality covers both, so a renamed device
// with the same number still counts as a change and rebuilds the list.
struct PickerEntry {
    QString title;
    QVariant value;
    bool operator==(const PickerEntry&) const = default;
};

/// Puts the entries into the picker (only when they changed, so an open list stays put) and shows the
/// entry whose value is `shown` (none when no entry has it), without reporting either as a choice.
void showPickerEntries(QComboBox* picker, const std::vector<PickerEntry>& entries, const QVariant& shown) {
    const QSignalBlocker quiet(picker);
    std::vector<PickerEntry> now;
    for (int i = 0; i < picker->count(); ++i)
        now.push_back({picker->itemText(i), picker->itemData(i)});
    if (now != entries) {
        picker->clear();
        for (const auto& e : entries)
            picker->addItem(e.title, e.value);
    }
    // An index of -1 leaves the picker blank. The loop runs to the end, so the last entry wins if
    // several share the shown value.
    int index = -1;
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[std::size_t(i)].value == shown) index = i;
    picker->setCurrentIndex(index);
}

QString timingText(const std::string& s) { return QString::fromStdString(s); }

} // namespace

PatchTimingStrip::PatchTimingStrip(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("patchTimingStrip"));
    later_ = new patch::RedrawLater(this, ctx_, [this] { redraw(); });
    build();
    // Called directly rather than through later_, so the pickers already hold their entries when
    // the constructor returns.
    redraw();
}

QString PatchTimingStrip::srLabel(std::int64_t hz) { return QString::fromStdString(devices::rateLabel(hz)); }

// Frames divided by the rate are seconds, times 1000 milliseconds: 256 / 48000 * 1000 = 5.33,
// shown as 5.3. The max() keeps a zero rate from dividing by zero and a negative one from giving a
// negative time.
QString PatchTimingStrip::bufferLabel(std::int64_t frames, std::int64_t rate) {
    const double ms = double(frames) / double(std::max<std::int64_t>(rate, 1)) * 1000.0;
    return QStringLiteral("%1 samples  (%2 ms)").arg(frames).arg(ms, 0, 'f', 1);
}

void PatchTimingStrip::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(20);
    // Builds one captioned column and hands the new picker back through the reference. The note
    // label is handed back just where redraw() changes its text; the rate and input columns pass
    // nullptr and keep their fixed note.
    const auto column = [&](const QString& caption, QComboBox*& picker, const QString& name, QLabel** note,
                            const QString& fixedNote) {
        auto* c = new QVBoxLayout;
        c->setSpacing(6);
        c->addWidget(patch::captionLabel(caption, 1, this));
        picker = new QComboBox(this);
        picker->setObjectName(name);
        picker->setFocusPolicy(Qt::StrongFocus);
        c->addWidget(picker, 0, Qt::AlignLeft);
        QLabel* n = patch::textLabel(fixedNote, 11, true, this);
        n->setObjectName(name + QStringLiteral("Note"));
        c->addWidget(n);
        if (note) *note = n;
        // Takes up spare height below the note, so captions and pickers stay level at the top of
        // the four columns.
        c->addStretch(1);
        return c;
    };
    row->addLayout(column(QStringLiteral("PLAYBACK ENGINE"), output_, QStringLiteral("patchOutputPicker"), &outputNote_,
                          QString()),
                   1);
    row->addLayout(column(QStringLiteral("SAMPLE RATE"), rate_, QStringLiteral("patchRatePicker"), nullptr,
                          QStringLiteral("Match the console / interface rate")));
    row->addLayout(
        column(QStringLiteral("BUFFER SIZE"), buffer_, QStringLiteral("patchBufferPicker"), &bufferNote_, QString()));
    row->addLayout(column(QStringLiteral("INPUT (optional)"), input_, QStringLiteral("patchInputPicker"), nullptr,
                          QStringLiteral("Reserved for talkback / returns")),
                   1);
    output_->setMaximumWidth(320);
    output_->setMinimumWidth(180);
    rate_->setFixedWidth(120);
    buffer_->setFixedWidth(160);
    input_->setMaximumWidth(240);
    input_->setMinimumWidth(140);
    // This policy sizes the picker by its minimum contents length instead of its longest entry, so
    // a long device name can't widen the strip.
    for (auto* picker : {output_, input_})
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // The offered rates are constant, so they are added once here and redraw() just moves the
    // selection. The value is a qlonglong, the type redraw() searches for.
    for (std::int64_t hz : kPatchSampleRates)
        rate_->addItem(srLabel(hz), QVariant::fromValue<qlonglong>(hz));

    // activated comes from a user's choice and not from setCurrentIndex(), so a redraw can't write
    // back to the store. It also comes when the current entry is picked again.
    connect(output_, &QComboBox::activated, this, &PatchTimingStrip::chooseOutput);
    connect(rate_, &QComboBox::activated, this, [this](int index) {
        const qlonglong hz = rate_->itemData(index).toLongLong();
        ctx_.patch.setRate(hz);
    });
    connect(buffer_, &QComboBox::activated, this, [this](int index) {
        const qlonglong frames = buffer_->itemData(index).toLongLong();
        ctx_.patch.setBufferSize(frames);
    });
    connect(input_, &QComboBox::activated, this, [this](int index) {
        const std::string id = input_->itemData(index).toString().toStdString();
        // "— None —" stores no device, not an empty id.
        ctx_.patch.setInput(id);
    });
}

// The item data is the device number; it is passed on as decimal text, so 42 becomes "42". An
// index without data yields an invalid value and edits nothing, yet the redraw is requested all
// the same.
void PatchTimingStrip::chooseOutput(int index) {
    const QVariant value = output_->itemData(index);
    // A draft edit like the rest of the patch; the store keeps the device's id and uid together, and a
    // device that went away since this redraw changes nothing ("Output device is unavailable").
    if (value.isValid()) ctx_.patch.draftHouseOutputDevice(value.toString().toStdString());
    later_->request(); // the picker shows the store's device again when the choice changed nothing
}

void PatchTimingStrip::redraw() {
    const AudioIoConfig& io = ctx_.document.showOptions().io;
    const auto outs = ctx_.live.detailedOutputDevices();
    const auto ins = ctx_.live.detailedInputDevices();
    const AudioDeviceInfo* selected = patch::selectedOutput(outs, io);

    std::vector<PickerEntry> outEntries;
    std::optional<std::uint32_t> shownOut;
    for (const auto& d : outs) {
        // Only a device the sound server numbers can be chosen.
        const auto number = d.deviceID();
        if (!number) continue;
        outEntries.push_back({timingText(d.name) + QStringLiteral("  \u00b7  %1 out").arg(d.outputChannelCount),
                              QVariant::fromValue<uint>(*number)});
    }
    // A saved id takes precedence: even if it can't be parsed, the picker doesn't fall back to
    // `selected`. The resolved device is shown just when no id is saved.
    if (io.primaryOutputDeviceId)
        shownOut = parseDeviceNumber(*io.primaryOutputDeviceId);
    else if (selected)
        shownOut = selected->deviceID();
    // A saved device that is gone (or no number) matches no entry: the picker shows none.
    showPickerEntries(output_, outEntries,
                      shownOut ? QVariant::fromValue<uint>(*shownOut) : QVariant(QStringLiteral("none")));
    // Without a selected device the note keeps its former text, which is why it is hidden below.
    if (selected) {
        outputNote_->setText(selected->isDefault
                                 ? QStringLiteral("System default output")
                                 : QStringLiteral("%1 output channels available").arg(selected->outputChannelCount));
    }
    outputNote_->setVisible(selected != nullptr);

    {
        // findData() returns -1 for a rate that isn't offered, such as 192000, and the picker is
        // then blank while the stored rate stays as it is.
        const QSignalBlocker quiet(rate_);
        rate_->setCurrentIndex(rate_->findData(QVariant::fromValue<qlonglong>(io.sampleRate)));
    }

    // The titles contain the duration, so a new sample rate changes them and rebuilds the list:
    // 256 frames read 5.3 ms at 48000 Hz and 2.7 ms at 96000 Hz.
    std::vector<PickerEntry> bufferEntries;
    for (std::int64_t frames : rules::kPatchBufferSizes)
        bufferEntries.push_back({bufferLabel(frames, io.sampleRate), QVariant::fromValue<qlonglong>(frames)});
    showPickerEntries(buffer_, bufferEntries, QVariant::fromValue<qlonglong>(io.bufferSamples));
    bufferNote_->setText(
        QStringLiteral("~%1 ms I/O @ %2 Hz").arg(patch::latencyHintMs(io), 0, 'f', 1).arg(io.sampleRate));

    // Inputs are matched by their id text, not by a device number as the outputs are. The first
    // entry carries a default-made string, and a missing input id is turned into one too, so the
    // two match.
    std::vector<PickerEntry> inEntries{{QStringLiteral("\u2014 None \u2014"), QString()}};
    for (const auto& d : ins)
        inEntries.push_back(
            {timingText(d.name) + QStringLiteral("  \u00b7  %1 in").arg(d.inputChannelCount), timingText(d.id)});
    showPickerEntries(input_, inEntries, timingText(io.primaryInputDeviceId.value_or(std::string())));
}

// Asks for a fixed width of 980 and leaves the height to the layout, through the base class.
QSize PatchTimingStrip::sizeHint() const { return {980, QWidget::sizeHint().height()}; }

void PatchTimingStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), withAlpha(toQColor(QVColor::panelElevated), 0.55));
}

} // namespace qv
