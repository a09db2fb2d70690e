/*
 * Supplies the tool panels under the waveform studio: fine blocks for the marks, rows for the fade
 * times, and buttons for quick marks, curve shapes and fade presets. The widgets keep no pad
 * values of their own. Fine blocks and fade rows read and write through callbacks, which the two
 * panels bind to the WaveformStudioModel, while the other buttons call the model directly. Display
 * goes the opposite way: refresh() reads the model again and sets texts, sliders and checked
 * buttons without triggering another write. The model is held by reference and must outlive the
 * panels.
 */
#include "editors/studio/StudioTools.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editors/cue/EditorBlocks.h"
#include "editors/studio/WaveformStudioModel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/TimeText.h"

namespace qv {

// The border colour doubles as the pressed background, and the accent serves both text and border
// of a checked button. QColor::name() yields #rrggbb, so an alpha value in textColor has no
// effect.
QString studioButtonSheet(const QColor& textColor) {
    // Bordered buttons on the studio's dark panels; a chosen one (checked) in the accent.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
                          " padding: 3px 6px; }"
                          "QPushButton:pressed { background: %3; }"
                          "QPushButton:checked { color: %4; border-color: %4; }")
        .arg(QVChrome::elevated.name(), textColor.name(), QVChrome::border.name(), QVChrome::accent.name());
}

namespace studio_tools {

// Only the end the step moves towards is limited. With max 10, a step of -0.1 from 0.05 gives 0
// and a step of +0.1 from 9.95 gives 10. A negative step does not pull a value above max down to
// it.
double stepped(double value, double step, double max) {
    return step < 0 ? std::max(value + step, 0.0) : std::min(value + step, max);
}

} // namespace studio_tools

namespace {

/// Slider positions per second: hundredths, as fine as the readouts.
constexpr int kTicksPerSecond = 100;

// The tint colours the handle and the part of the groove before it, so marks and fades can be told
// apart; the rest of the groove keeps the border colour.
QSlider* tintedSlider(const QColor& tint, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                                         "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                                         "QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 6px;"
                                         " background: %2; }")
                              .arg(QVChrome::border.name(), tint.name()));
    return slider;
}

/// Shows `seconds` on the slider without reporting it.
void showOn(QSlider* slider, double seconds, double max) {
    // The block must come before setRange(), which can itself move the value and emit
    // valueChanged. Without it a refresh would write the rounded position back: a mark at 1.234 s
    // would become 1.23 s.
    const QSignalBlocker quiet(slider);
    // The floor of 0.01 s leaves at least one tick of travel, so a max of 0 still gives the range
    // 0 to 1.
    slider->setRange(0, int(std::lround(std::max(max, 0.01) * kTicksPerSecond)));
    // Out-of-range times rest at the nearer end: with max 10, 12.5 s lands on tick 1000 and 1.234
    // s on tick 123. std::clamp needs max to be at least 0.
    slider->setValue(int(std::lround(std::clamp(seconds, 0.0, max) * kTicksPerSecond)));
}

QPushButton* toolButton(const QString& text, int pointSize, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Keeps the Return key in a dialog from pressing one of these tools.
    b->setAutoDefault(false);
    b->setFont(QVFonts::system(pointSize));
    b->setStyleSheet(studioButtonSheet());
    return b;
}

QLabel* caption(const QString& text, QWidget* parent) {
    return leadingLabel(text, QVFonts::system(10, QFont::DemiBold), QVChrome::muted, parent);
}

// The layout is created without a parent, so the caller must add it to another layout or set it on
// a widget, which then owns it. Margins are zero because the enclosing row does the spacing.
QVBoxLayout* column(int spacing) {
    auto* c = new QVBoxLayout;
    c->setSpacing(spacing);
    c->setContentsMargins(0, 0, 0, 0);
    return c;
}

} // namespace

// ---- Fine block

StudioFineBlock::StudioFineBlock(const QString& title, std::function<double()> get, std::function<void(double)> set,
                                 std::function<double()> max, const QColor& tint, QWidget* parent)
    : QWidget(parent), get_(std::move(get)), set_(std::move(set)), max_(std::move(max)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(editorLabel(title, QVFonts::system(10, QFont::DemiBold), tint, this, Qt::AlignLeft));
    // Starts empty; the refresh() at the end of the constructor fills it in. The monospaced font
    // keeps the digits from shifting as the time changes.
    value_ = editorLabel({}, QVFonts::mono(14, QFont::Bold), QVChrome::text, this, Qt::AlignLeft);
    layout->addWidget(value_);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (std::size_t i = 0; i < studio_tools::kSteps.size(); ++i) {
        // Copied so that the click handler holds its own step and label rather than a reference to
        // a loop variable.
        const auto step = studio_tools::kSteps[i];
        auto* b = toolButton(QString::fromUtf8(step.label), 9, this);
        // The new time is worked out at the click from get_() and max_(), not from the slider, so
        // a value finer than a hundredth is stepped without being rounded first.
        connect(b, &QPushButton::clicked, this,
                [this, step] { set_(studio_tools::stepped(get_(), step.seconds, std::max(max_(), 0.01))); });
        steps_[i] = b;
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addLayout(row);
    slider_ = tintedSlider(tint, this);
    slider_->setFixedWidth(160);
    // Ticks turn back into seconds here, so 250 becomes 2.5. The handler only calls set_; the
    // readout changes when refresh() runs.
    connect(slider_, &QSlider::valueChanged, this, [this](int ticks) { set_(double(ticks) / kTicksPerSecond); });
    layout->addWidget(slider_);
    // Calls get_ and max_ during construction, so both must be callable and whatever they read
    // must already exist.
    refresh();
}

void StudioFineBlock::refresh() {
    value_->setText(QString::fromStdString(formatTimeMinutes(get_())));
    // The same 0.01 floor as in the step buttons, so slider and buttons share one upper limit.
    showOn(slider_, get_(), std::max(max_(), 0.01));
}

QString StudioFineBlock::valueText() const { return value_->text(); }

// ---- Fade row

StudioFadeRow::StudioFadeRow(const QString& label, std::function<double()> get, std::function<void(double)> set,
                             const QColor& tint, QWidget* parent)
    : QWidget(parent), get_(std::move(get)), set_(std::move(set)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = editorLabel(label, QVFonts::system(11, QFont::Medium), QVChrome::text, this,
                             Qt::AlignLeft | Qt::AlignVCenter);
    // The fixed widths of name and readout make the sliders of stacked rows start and end at the
    // same place.
    name->setFixedWidth(64);
    row->addWidget(name);
    slider_ = tintedSlider(tint, this);
    // Uses the same hundredths as the fine block, so a drag to tick 75 writes a fade of 0.75 s.
    connect(slider_, &QSlider::valueChanged, this, [this](int ticks) { set_(double(ticks) / kTicksPerSecond); });
    row->addWidget(slider_, 1);
    value_ = editorLabel({}, QVFonts::mono(11, QFont::DemiBold), QVChrome::text, this,
                         Qt::AlignRight | Qt::AlignVCenter);
    value_->setFixedWidth(48);
    row->addWidget(value_);
    refresh();
}

void StudioFadeRow::refresh() {
    value_->setText(QString::asprintf("%.2fs", get_()));
    // The scale is fixed, unlike the fine block's. A fade longer than kFadeSliderMax keeps its
    // true length in the text while the handle rests at the end, and the silenced slider does not
    // shorten it.
    showOn(slider_, get_(), studio_tools::kFadeSliderMax);
}

QString StudioFadeRow::valueText() const { return value_->text(); }

// ---- Markers panel

StudioMarksTools::StudioMarksTools(WaveformStudioModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    // Asked again at each use, so a changed duration is followed. It captures only this, which
    // makes it fit to be copied into both blocks.
    auto max = [this] { return std::max(model_.button().duration, 0.01); };
    markIn_ = new StudioFineBlock(
        QStringLiteral("Mark In"), [this] { return model_.button().markIn; },
        [this](double v) { model_.writeMarkIn(v); }, max, EditorColors::on, this);
    // Reads outPoint() rather than the markOut field, as "Nudge out" below does, so both start
    // from the same position.
    markOut_ = new StudioFineBlock(
        QStringLiteral("Mark Out"), [this] { return model_.button().outPoint(); },
        [this](double v) { model_.writeMarkOut(v); }, max, EditorColors::markOut, this);
    row->addWidget(markIn_, 0, Qt::AlignTop);
    row->addWidget(markOut_, 0, Qt::AlignTop);

    auto* quick = column(6);
    quick->addWidget(caption(QStringLiteral("Quick marks"), this));
    // Two columns: five in one row leave the note no room at the sheet's width.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    // Each entry pairs a label with a change that runs at the click on the pad editAndPush()
    // passes in. The nudges stop at the file's ends: an in point of 0.004 s goes to 0, and with a
    // duration of 10 s an out point of 9.995 s goes to 10.
    const std::array<std::pair<const char*, std::function<void(SoundButton&)>>, 5> marks{{
        {"Reset full file",
         [](SoundButton& b) {
             b.markIn = 0;
             b.markOut = b.duration;
         }},
        {"Zero in", [](SoundButton& b) { b.markIn = 0; }},
        {"Snap out to end", [](SoundButton& b) { b.markOut = b.duration; }},
        {"Nudge in \u221210ms", [](SoundButton& b) { b.markIn = std::max(b.markIn - 0.01, 0.0); }},
        {"Nudge out +10ms", [](SoundButton& b) { b.markOut = std::min(b.outPoint() + 0.01, b.duration); }},
    }};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        auto* b = toolButton(QString::fromUtf8(marks[i].first), 10, this);
        // The function is copied into the handler because marks is local and is gone when the
        // constructor returns.
        connect(b, &QPushButton::clicked, this, [this, change = marks[i].second] { model_.editAndPush(change); });
        quick_[i] = b;
        // Fills row by row: index 3 goes to row 1, column 1, and the fifth button stands alone in
        // row 2.
        buttons->addWidget(b, int(i / 2), int(i % 2));
    }
    quick->addLayout(buttons);
    quick->addStretch(1);
    row->addLayout(quick);
    row->addStretch(1);

    auto* note = editorLabel(
        QStringLiteral("Markers only — switch to Fades for volume envelope. Same values as Cue Editor / pad."),
        QVFonts::system(11), QVChrome::muted, this, Qt::AlignRight | Qt::AlignTop);
    note->setWordWrap(true);
    note->setMinimumWidth(120);
    note->setMaximumWidth(280);
    row->addWidget(note, 0, Qt::AlignTop);
}

// Only the two fine blocks show pad values; the quick buttons and the note have nothing to update.
void StudioMarksTools::refresh() {
    markIn_->refresh();
    markOut_->refresh();
}

// ---- Fades panel

StudioFadesTools::StudioFadesTools(WaveformStudioModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);

    // A widget rather than a bare layout, because width limits can be set on a widget but not on a
    // layout.
    auto* timesBox = new QWidget(this);
    // 280 wide where there is room; narrower at the studio's smallest frame rather than cutting the presets.
    timesBox->setMinimumWidth(200);
    timesBox->setMaximumWidth(280);
    auto* times = column(6);
    timesBox->setLayout(times);
    times->addWidget(caption(QStringLiteral("Fade times"), timesBox));
    // The row reads and writes through the model on each use, so it shows changes made elsewhere,
    // such as a preset, at the next refresh().
    fadeIn_ = new StudioFadeRow(
        QStringLiteral("Fade In"), [this] { return model_.button().effects.fadeIn; },
        [this](double v) { model_.writeFadeIn(v); }, EditorColors::amber, timesBox);
    fadeOut_ = new StudioFadeRow(
        QStringLiteral("Fade Out"), [this] { return model_.button().effects.fadeOut; },
        [this](double v) { model_.writeFadeOut(v); }, EditorColors::amber, timesBox);
    times->addWidget(fadeIn_);
    times->addWidget(fadeOut_);
    times->addStretch(1);
    row->addWidget(timesBox, 0, Qt::AlignTop);

    auto* shapes = column(6);
    shapes->addWidget(caption(QStringLiteral("Curve shape"), this));
    // Two rows of three: six in one row do not fit beside the presets at the sheet's width.
    auto* shapeGrid = new QGridLayout;
    shapeGrid->setSpacing(6);
    for (std::size_t i = 0; i < studio_tools::kShapes.size(); ++i) {
        const auto choice = studio_tools::kShapes[i];
        auto* b = toolButton(QString::fromUtf8(choice.label), 10, this);
        // A click also toggles the button by itself, so the checked look is only settled when
        // refresh() compares it with the model.
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, choice] { model_.applyShape(choice.shape); });
        shapes_[i] = b;
        // Three to a row: index 4 goes to row 1, column 1.
        shapeGrid->addWidget(b, int(i / 3), int(i % 3));
    }
    shapes->addLayout(shapeGrid);
    auto* note = editorLabel(QStringLiteral("Applies multi-point envelope over current fade in/out lengths."),
                             QVFonts::system(10), QVChrome::muted, this, Qt::AlignLeft);
    note->setWordWrap(true);
    shapes->addWidget(note);
    shapes->addStretch(1);
    row->addLayout(shapes);

    auto* presets = column(6);
    presets->addWidget(caption(QStringLiteral("Presets"), this));
    // Three columns: the two rows of six and two do not fit beside the shapes at the studio's width.
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (std::size_t i = 0; i < studio_tools::kPresets.size(); ++i) {
        const auto preset = studio_tools::kPresets[i];
        auto* b = toolButton(QString::fromUtf8(preset.label), 10, this);
        connect(b, &QPushButton::clicked, this,
                [this, preset] { model_.applyPreset(preset.fadeIn, preset.fadeOut, preset.clear); });
        presets_[i] = b;
        grid->addWidget(b, int(i / 3), int(i % 3));
    }
    points_ = leadingLabel({}, QVFonts::mono(10, QFont::Bold), EditorColors::amber, this);
    // This cell would belong to index 8 (8 / 3 = 2, 8 % 3 = 2), so it is free only while there are
    // at most eight presets. A ninth needs the label moved.
    grid->addWidget(points_, 2, 2);
    presets->addLayout(grid);
    presets->addStretch(1);
    row->addLayout(presets);
    row->addStretch(1);
    // Reads the rows, shape buttons and point label, so it has to stay after all of them are
    // created.
    refresh();
}

void StudioFadesTools::refresh() {
    fadeIn_->refresh();
    fadeOut_->refresh();
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        // At most the buttons matching the model's shape are checked; if none matches, all are
        // cleared. setChecked() does not emit clicked, so this does not call applyShape() again.
        const bool chosen = studio_tools::kShapes[i].shape == model_.fadeShape();
        shapes_[i]->setChecked(chosen);
    }
    const auto& envelope = model_.button().effects.volumeEnvelope;
    // A pad without an envelope hides the count, while an envelope that exists but is empty still
    // shows "0 points".
    points_->setVisible(envelope.has_value());
    points_->setText(envelope ? QStringLiteral("%1 points").arg(qlonglong(envelope->size())) : QString());
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// panel is not on screen, and the count would then read as empty.
QString StudioFadesTools::pointCountText() const { return points_->isHidden() ? QString() : points_->text(); }

} // namespace qv
