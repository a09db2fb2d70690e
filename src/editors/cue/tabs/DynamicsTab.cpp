/*
 * Edits the dynamics and filter settings of the model's pad. The sliders of the compressor,
 * limiter and gate cards come from the kDynamicsRows table, and the functions in dynamics convert
 * between stored values, slider positions and text. Edits pass through write() into the model's
 * working copy, and the model's changed signal runs refresh(), which sets the controls from the
 * stored values again. Switches, state words and row containers are kept in arrays indexed by the
 * card's enum value, the sliders by their place in the table.
 */
#include "editors/cue/tabs/DynamicsTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/tabs/TabWidgets.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

namespace dynamics {

// A row with clampsWrite set is held to its range before it is narrowed to float; any other row
// stores the value as it comes.
float written(const DynamicsRow& row, double value) {
    return float(row.clampsWrite ? row.range.clamp(value, value) : value);
}

// The same member pointer reads the stored value and the flat one that is passed to the clamp with
// it. A row without clampsWrite goes through a default ParamRange, so its own slider limits are
// not applied to the number shown.
double shown(const DynamicsRow& row, const CueEffects& fx) {
    const float flat = CueEffects::flat().*row.field;
    const float stored = fx.*row.field;
    return row.clampsWrite ? row.range.clamp(stored, flat) : ParamRange{}.clamp(stored, flat);
}

// row.format goes to a printf-style call with one double, so each table row's format has to
// contain exactly one floating-point conversion.
QString readout(const DynamicsRow& row, const CueEffects& fx) { return QString::asprintf(row.format, shown(row, fx)); }

float channelGainWritten(double value) { return float(kChannelGain.clamp(value, 0.0)); }

double channelGainShown(const CueEffects& fx) { return kChannelGain.clamp(fx.channelGainDB, 0.0f); }

// The plus in the format always prints a sign: 3 gives "+3.0 dB" and 0 gives "+0.0 dB". The text
// uses the clamped value, so it agrees with the slider.
QString channelGainText(const CueEffects& fx) { return QString::asprintf("%+.1f dB", channelGainShown(fx)); }

// highPassActive() decides between number and "off", not a test made here, and the number is
// rounded to whole hertz: an active 79.6 reads "HPF 80 Hz".
QString hpfCaption(const CueEffects& fx) {
    return imaging::highPassActive(fx.hpfHz) ? QString::asprintf("HPF %.0f Hz", double(fx.hpfHz))
                                             : QStringLiteral("HPF off");
}

// A stored 0 means the low-pass is off, and the slider shows that at its top end, not at the
// bottom where a plain 0 would put it.
double lpfSliderValue(const CueEffects& fx) { return fx.lpfHz > 0 ? double(fx.lpfHz) : kLpfSlider.hi; }

// The counterpart of lpfSliderValue(): from kLpfOffFrom upwards the filter is stored as 0, which
// then reads back as the slider's top end. A value below the limit is stored unchanged.
float lpfWritten(double value) { return value >= kLpfOffFrom ? 0.0f : float(value); }

QString lpfCaption(const CueEffects& fx) {
    return imaging::lowPassActive(fx.lpfHz) ? QString::asprintf("LPF %.0f Hz", double(fx.lpfHz))
                                            : QStringLiteral("LPF off");
}

// Overwrites the limiter's settings whatever they were and turns normalizing on, but leaves the
// compressor, gate, filters and channel gain alone. The ceiling of -0.3 dB is a factor of about
// 0.966.
void applySafeLimit(CueEffects& fx) {
    fx.limiterOn = true;
    fx.limiterThreshold = 0;
    fx.limiterCeiling = -0.3f;
    fx.limiterReleaseMs = 50;
    fx.normalize = true;
}

} // namespace dynamics

namespace {

QColor dynamicsMuted() { return toQColor(QVColor::muted); }

/// A caption over a plain slider, in a column.
QWidget* captionedSlider(QLabel*& caption, BoundSlider* slider, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    caption = leadingLabel({}, QVFonts::system(10, QFont::DemiBold), dynamicsMuted(), column);
    layout->addWidget(caption);
    // The filter sliders are created without a parent; from here on the column owns them. The
    // caption goes back through the reference, so refresh() can change its text later.
    slider->setParent(column);
    layout->addWidget(slider);
    return column;
}

} // namespace

// All the cards have to be built before the first refresh(), which uses the switches, row
// containers and sliders without checking for null.
DynamicsTab::DynamicsTab(CueEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* intro = leadingLabel(QStringLiteral("These bake on fire (no extra graph latency). Use when a file needs taming."),
                           QVFonts::system(10), dynamicsMuted(), this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addWidget(buildChannelGainCard());
    column->addWidget(buildStageCard(DynamicsRow::Card::compressor, QStringLiteral("Compressor"), true));
    column->addWidget(buildStageCard(DynamicsRow::Card::limiter, QStringLiteral("Limiter"), true));
    // The gate gets no state word, so its entry in stateWords_ stays null; the code that reads
    // that array checks for this.
    column->addWidget(buildStageCard(DynamicsRow::Card::gate, QStringLiteral("Noise gate"), false));
    column->addWidget(buildFilters());
    column->addWidget(buildBottomRow());
    column->addStretch(1);
    connect(&model_, &CueEditorModel::changed, this, &DynamicsTab::refresh);
    refresh();
}

// Both lambdas hold the change by reference, so it is valid only while edit() runs. Each control
// in the tab writes through here and therefore uses the same push setting.
void DynamicsTab::write(const std::function<void(CueEffects&)>& change) {
    model_.edit([&](SoundButton& b) { change(b.effects); }, CueEditorModel::Push::none);
}

QWidget* DynamicsTab::buildChannelGainCard() {
    auto* card = new TabCard(this);
    auto* header = new QHBoxLayout;
    header->addWidget(
        leadingLabel(QStringLiteral("Channel Gain"), QVFonts::system(11, QFont::DemiBold), toQColor(QVColor::text), card));
    header->addStretch(1);
    channelGainText_ = leadingLabel({}, QVFonts::mono(11, QFont::Bold), toQColor(QVColor::text), card);
    header->addWidget(channelGainText_);
    card->content()->addLayout(header);
    // The slider's ends come from the same kChannelGain range that the read and write functions
    // clamp to, so all three move together if the range changes.
    channelGain_ = new BoundSlider(
        {[this] { return dynamics::channelGainShown(model_.button().effects); },
         [this](double v) { write([v](CueEffects& fx) { fx.channelGainDB = dynamics::channelGainWritten(v); }); }},
        dynamics::kChannelGain.lo, dynamics::kChannelGain.hi, card);
    card->content()->addWidget(channelGain_);
    card->content()->addWidget(
        leadingLabel(QStringLiteral("Pre-dynamics input gain \u00b7 0 to +12 dB \u00b7 applies on next fire"),
                 QVFonts::system(9), dynamicsMuted(), card));
    return card;
}

QWidget* DynamicsTab::buildStageCard(DynamicsRow::Card which, const QString& title, bool withStateWord) {
    // The enum value serves as the array index. It has to agree with the order compressor,
    // limiter, gate in which refresh() lists the flags, or a switch would show another stage's
    // state.
    const auto index = std::size_t(which);
    auto* card = new TabCard(this);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* toggle = switchToggle(card);
    toggle->setAccessibleName(title);
    header->addWidget(toggle);
    header->addWidget(leadingLabel(title, QVFonts::system(11), toQColor(QVColor::text), card));
    header->addStretch(1);
    if (withStateWord) {
        stateWords_[index] = leadingLabel({}, QVFonts::system(10, QFont::Bold), dynamicsMuted(), card);
        header->addWidget(stateWords_[index]);
    }
    card->content()->addLayout(header);
    switches_[index] = toggle;
    connect(toggle, &QAbstractButton::clicked, this, [this, which](bool on) {
        write([which, on](CueEffects& fx) {
            switch (which) {
            case DynamicsRow::Card::compressor: fx.compOn = on; break;
            case DynamicsRow::Card::limiter: fx.limiterOn = on; break;
            case DynamicsRow::Card::gate: fx.gateOn = on; break;
            }
        });
        refresh(); // a write that changes nothing still shows the stored state
    });

    auto* rows = new QWidget(card);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(2);
    // Walks the whole table but takes only this card's rows, and stores each slider under its
    // table index. The three cards together fill rows_, so a table row has to belong to one of
    // them, as refresh() calls each entry.
    for (std::size_t i = 0; i < kDynamicsRows.size(); ++i) {
        const DynamicsRow& row = kDynamicsRows[i];
        if (row.card != which) continue;
        // The lambdas keep a reference to the table row, not a copy, so kDynamicsRows has to live
        // as long as the sliders.
        rows_[i] = labeledSlider(
            QString::fromLatin1(row.label),
            {[this, &row] { return dynamics::shown(row, model_.button().effects); },
             [this, &row](double v) {
                 write([&row, v](CueEffects& fx) { fx.*row.field = dynamics::written(row, v); });
             }},
            row.range.lo, row.range.hi, [this, &row] { return dynamics::readout(row, model_.button().effects); }, rows);
        rowsLayout->addWidget(rows_[i]);
    }
    // The note is placed inside the rows container, so it is hidden with the sliders when the
    // limiter is off.
    if (which == DynamicsRow::Card::limiter)
        rowsLayout->addWidget(
            leadingLabel(QStringLiteral("Threshold pushes loudness up \u00b7 Ceiling is the brickwall (never above 0 dB)"),
                     QVFonts::system(9), dynamicsMuted(), rows));
    card->content()->addWidget(rows);
    cardRows_[index] = rows;
    return card;
}

QWidget* DynamicsTab::buildFilters() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The high-pass value is stored just as the slider gives it, with the slider's ends as its
    // only limit here; the low-pass goes through its off conversion both ways.
    hpf_ = new BoundSlider({[this] { return double(model_.button().effects.hpfHz); },
                            [this](double v) { write([v](CueEffects& fx) { fx.hpfHz = float(v); }); }},
                           dynamics::kHpfSlider.lo, dynamics::kHpfSlider.hi);
    lpf_ = new BoundSlider({[this] { return dynamics::lpfSliderValue(model_.button().effects); },
                            [this](double v) { write([v](CueEffects& fx) { fx.lpfHz = dynamics::lpfWritten(v); }); }},
                           dynamics::kLpfSlider.lo, dynamics::kLpfSlider.hi);
    layout->addWidget(captionedSlider(hpfCaption_, hpf_, row), 1);
    layout->addWidget(captionedSlider(lpfCaption_, lpf_, row), 1);
    return row;
}

QWidget* DynamicsTab::buildBottomRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    dcRemove_ = tabCheckBox(QStringLiteral("DC remove"), 11, row);
    normalize_ = tabCheckBox(QStringLiteral("Normalize on fire"), 11, row);
    safeLimit_ = miniButton(QStringLiteral("Safe limit"), row);
    connect(dcRemove_, &QAbstractButton::clicked, this,
            [this](bool on) { write([on](CueEffects& fx) { fx.dcRemove = on; }); });
    connect(normalize_, &QAbstractButton::clicked, this,
            [this](bool on) { write([on](CueEffects& fx) { fx.normalize = on; }); });
    // Only the copy is written here. The limiter card and the Normalize box follow through the
    // changed signal and refresh().
    connect(safeLimit_, &QAbstractButton::clicked, this, [this] { write(dynamics::applySafeLimit); });
    layout->addWidget(dcRemove_);
    layout->addWidget(normalize_);
    layout->addWidget(safeLimit_);
    layout->addStretch(1);
    return row;
}

void DynamicsTab::refresh() {
    const CueEffects& fx = model_.button().effects;
    // Listed in the order of the card enum, since the loop below uses the position as index into
    // the arrays.
    const std::array<bool, 3> on{fx.compOn, fx.limiterOn, fx.gateOn};
    for (std::size_t c = 0; c < on.size(); ++c) {
        {
            // Blocks the switch's signals while it is set, so showing the stored state cannot
            // start another write. The inner braces end the block before the rows and words are
            // updated.
            const QSignalBlocker quiet(switches_[c]);
            switches_[c]->setChecked(on[c]);
        }
        // Hiding a card's rows keeps their values; they come back as they were.
        cardRows_[c]->setVisible(on[c]);
        if (auto* word = stateWords_[c]) {
            word->setText(on[c] ? QStringLiteral("On") : QStringLiteral("Off"));
            setLabelColor(word, on[c] ? EditorColors::on : dynamicsMuted());
        }
    }
    for (auto* row : rows_)
        row->refresh();
    channelGain_->refresh();
    channelGainText_->setText(dynamics::channelGainText(fx));
    hpf_->refresh();
    lpf_->refresh();
    hpfCaption_->setText(dynamics::hpfCaption(fx));
    lpfCaption_->setText(dynamics::lpfCaption(fx));
    // Each box is paired with its stored flag so that both get the same silent update.
    for (auto [box, value] : {std::pair{dcRemove_, fx.dcRemove}, std::pair{normalize_, fx.normalize}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(value);
    }
}

// Asks for the hidden flag, not for visibility on screen, so the answer is right even while the
// tab itself is not shown.
bool DynamicsTab::rowsShown(DynamicsRow::Card card) const { return !cardRows_[std::size_t(card)]->isHidden(); }

QString DynamicsTab::stateWord(DynamicsRow::Card card) const {
    const auto* word = stateWords_[std::size_t(card)];
    // A card without a state word, such as the gate, gives an empty string.
    return word ? word->text() : QString();
}

// Reads the colour back from the label's WindowText role, so it depends on setLabelColor() setting
// that role. A card without a word gives an invalid QColor.
QColor DynamicsTab::stateColor(DynamicsRow::Card card) const {
    const auto* word = stateWords_[std::size_t(card)];
    return word ? word->palette().color(QPalette::WindowText) : QColor();
}

// This and the two caption getters return the text on the labels as of the last refresh(), not a
// value computed anew from the pad.
QString DynamicsTab::channelGainText() const { return channelGainText_->text(); }
QString DynamicsTab::hpfCaption() const { return hpfCaption_->text(); }
QString DynamicsTab::lpfCaption() const { return lpfCaption_->text(); }

} // namespace qv
