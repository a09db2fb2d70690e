/*
 * Builds the widgets that edit a pad's reverb, volume, tempo, pitch and duck settings and keeps
 * them in step with the model. The values stay in the model: a control's binding reads
 * model_.button().effects and writes through model_.edit(), by way of live() for what should sound
 * at once and with no push for varispeed. The constructor builds both boxes first and calls
 * refresh() last, because refresh() uses the widgets that the build methods store. The free
 * functions translate between stored filter corners and what slider and caption show.
 */
#include "editors/cue/tabs/FxTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/tabs/TabControls.h"
#include "editors/cue/tabs/TabWidgets.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SegmentedPicker.h"

namespace qv {

namespace {

// The ends of the reverb low-pass slider in Hz. The upper one is also where an off filter is
// shown, so it has to stay above kLpfOffFrom.
constexpr double kLpfLo = 2000, kLpfHi = 18000;
/// A low-pass dragged this far right counts as off.
constexpr double kLpfOffFrom = 17500;
/// Switching reverb on at a wet level below this brings it up to an audible one.
constexpr float kAudibleWet = 0.08f, kWetOnSwitch = 0.35f;

QColor fxMuted() { return toQColor(QVColor::muted); }

} // namespace

// An off filter is stored as 0, which lies outside the slider's range, so it is mapped to the
// right end instead. NaN fails the comparison and lands there too.
double reverbLpfSliderValue(float storedHz) { return storedHz > 0 ? double(storedHz) : kLpfHi; }

// Dragging to 12000 stores 12000, while 17600 stores 0, which reverbLpfSliderValue() then reads
// back as 18000. The last 500 Hz of travel therefore acts as one off position.
float reverbLpfStored(double sliderHz) { return sliderHz >= kLpfOffFrom ? 0.0f : float(sliderHz); }

// Only the wording changes at the limit. The corner itself is stored as dragged, so at 25 Hz the
// caption says off while 25 stays in the pad.
QString reverbHpfCaption(float hz) {
    return hz > 30 ? QString::asprintf("Verb HPF %.0f Hz", double(hz)) : QStringLiteral("Verb HPF off");
}

// Tested against 18000 and not against kLpfOffFrom: the slider cannot store a corner between 17500
// and 18000, but a pad that already holds 17700 reads "Verb LPF 17700 Hz".
QString reverbLpfCaption(float hz) {
    return hz > 0 && hz < 18000 ? QString::asprintf("Verb LPF %.0f Hz", double(hz)) : QStringLiteral("Verb LPF off");
}

FxTab::FxTab(CueEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(groupBox(QStringLiteral("Reverb"), buildReverb(), this));
    column->addWidget(groupBox(QStringLiteral("Level \u00b7 Pitch \u00b7 Duck"), buildLevel(), this));
    column->addStretch(1);
    connect(&model_, &CueEditorModel::changed, this, &FxTab::refresh);
    refresh();
}

// Lets the callers work on CueEffects alone, while the edit itself is on the whole SoundButton.
// The inner lambda holds `change` by reference, so edit() has to run it before it returns.
void FxTab::live(const std::function<void(CueEffects&)>& change) {
    model_.edit([&](SoundButton& b) { change(b.effects); }, CueEditorModel::Push::live);
}

QWidget* FxTab::buildReverb() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Switch, type, spacer.
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    reverbSwitch_ = switchToggle(content);
    reverbSwitch_->setAccessibleName(QStringLiteral("Reverb"));
    // clicked comes from a press and not from setChecked(), so refresh() cannot write back through
    // here. Switching on at a wet level of 0.05 raises it to 0.35 in the same edit; 0.08 or more
    // is kept, and switching off leaves the level alone.
    connect(reverbSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        live([on](CueEffects& e) {
            e.reverbOn = on;
            if (on && e.reverb < kAudibleWet) e.reverb = kWetOnSwitch;
        });
    });
    top->addWidget(reverbSwitch_);
    top->addWidget(editorLabel(QStringLiteral("Reverb"), QVFonts::system(11), toQColor(QVColor::text), content,
                               Qt::AlignLeft | Qt::AlignVCenter));
    top->addSpacing(6);
    types_ =
        new SegmentedPicker({QStringLiteral("Hall"), QStringLiteral("Plate"), QStringLiteral("Room")}, 11, 8, content);
    types_->setFixedWidth(200);
    // The segment's index is cast straight to ReverbType and refresh() casts it back, so the three
    // names above must stay in the order of the enum's values.
    connect(types_, &SegmentedPicker::chosen, this,
            [this](int index) { live([index](CueEffects& e) { e.reverbType = ReverbType(index); }); });
    top->addWidget(types_);
    top->addStretch(1);
    column->addLayout(top);

    // Wet.
    auto* wetRow = new QHBoxLayout;
    wetRow->setSpacing(6);
    auto* wetLabel = editorLabel(QStringLiteral("Wet"), QVFonts::system(11, QFont::DemiBold), fxMuted(), content,
                                 Qt::AlignLeft | Qt::AlignVCenter);
    wetLabel->setFixedWidth(36);
    wetRow->addWidget(wetLabel);
    // Raising the wet level switches reverb on, which is why refresh() leaves this slider enabled
    // while reverb is off. Pulling it down to 0 does not switch reverb off: the switch stays as it
    // was.
    wet_ = new BoundSlider({[this] { return double(model_.button().effects.reverb); },
                            [this](double v) {
                                live([v](CueEffects& e) {
                                    e.reverb = float(v);
                                    if (v > 0.001) e.reverbOn = true;
                                });
                            }},
                           0, 1, content);
    wetRow->addWidget(wet_, 1);
    wetText_ = editorLabel({}, QVFonts::mono(11, QFont::Bold), toQColor(QVColor::text), content,
                           Qt::AlignRight | Qt::AlignVCenter);
    wetText_->setFixedWidth(36);
    wetRow->addWidget(wetText_);
    column->addLayout(wetRow);

    // The tone of the path into the reverb.
    auto* tone = new QHBoxLayout;
    tone->setSpacing(10);
    // Caption and slider come in as references to the member pointers and are filled here, so
    // refresh() can reach them later. The caption starts empty and gets its text there.
    const auto toneColumn = [&](QLabel*& caption, BoundSlider*& slider, Binding<double> value, double lo, double hi) {
        auto* c = new QVBoxLayout;
        c->setSpacing(2);
        caption =
            editorLabel({}, QVFonts::system(10, QFont::DemiBold), fxMuted(), content, Qt::AlignLeft | Qt::AlignVCenter);
        c->addWidget(caption);
        slider = new BoundSlider(std::move(value), lo, hi, content);
        c->addWidget(slider);
        tone->addLayout(c, 1);
    };
    toneColumn(hpfCaption_, hpf_,
               {[this] { return double(model_.button().effects.reverbHpfHz); },
                [this](double v) { live([v](CueEffects& e) { e.reverbHpfHz = float(v); }); }},
               0, 400);
    toneColumn(lpfCaption_, lpf_,
               {[this] { return reverbLpfSliderValue(model_.button().effects.reverbLpfHz); },
                [this](double v) { live([v](CueEffects& e) { e.reverbLpfHz = reverbLpfStored(v); }); }},
               kLpfLo, kLpfHi);
    column->addLayout(tone);

    column->addWidget(
        tabCaption(QStringLiteral("Hall \u00b7 Plate \u00b7 Room (system unit, no convolution). HPF/LPF tone "
                                  "the path into reverb \u2014 live, bypassed when reverb is off."),
                   9, content));
    return content;
}

QWidget* FxTab::buildLevel() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Turns a pair of member pointers into the binding of one fader. Value and flag go in with a
    // single edit: dragging Tempo to 1.25 while it is off stores 1.25 and switches it on together.
    // A null `on` means there is no flag to set. The pointers are captured by value because the
    // binding outlives this method.
    const auto field = [this](float CueEffects::*value, bool CueEffects::*on) -> Binding<double> {
        return {[this, value] { return double(model_.button().effects.*value); },
                [this, value, on](double v) {
                    live([=](CueEffects& e) {
                        e.*value = float(v);
                        if (on) e.*on = true; // moving a section's fader switches it on
                    });
                }};
    };
    // Writes the flag alone: switching Pitch off at +3 st and on again finds the +3 st still
    // there.
    const auto onSwitch = [this](bool CueEffects::*on) -> Binding<bool> {
        return {[this, on] { return model_.button().effects.*on; },
                [this, on](bool v) { live([=](CueEffects& e) { e.*on = v; }); }};
    };
    faders_[std::size_t(Fader::volume)] = effectFader(
        QStringLiteral("Volume"), [this] { return wholePercent(model_.button().effects.volume); },
        field(&CueEffects::volume, nullptr), 0, 2,
        // The cue fader is always in: its switch shows on and a click changes nothing.
        {[] { return true; }, [](bool) {}}, content);
    faders_[std::size_t(Fader::tempo)] = effectFader(
        QStringLiteral("Tempo"),
        [this] { return QString::asprintf("%.2f", double(model_.button().effects.tempo)) + QChar(0x00D7); },
        field(&CueEffects::tempo, &CueEffects::tempoOn), 0.5, 2, onSwitch(&CueEffects::tempoOn), content);
    faders_[std::size_t(Fader::pitch)] = effectFader(
        QStringLiteral("Pitch"),
        [this] { return QString::asprintf("%+.1f st", double(model_.button().effects.pitchSemitones)); },
        field(&CueEffects::pitchSemitones, &CueEffects::pitchOn), -12, 12, onSwitch(&CueEffects::pitchOn), content);
    faders_[std::size_t(Fader::duck)] = effectFader(
        QStringLiteral("Duck"), [this] { return wholePercent(model_.button().effects.duck); },
        field(&CueEffects::duck, &CueEffects::duckOn), 0, 1, onSwitch(&CueEffects::duckOn), content);
    for (EffectFader* f : faders_)
        row->addWidget(f, 1, Qt::AlignTop);
    column->addLayout(row);

    column->addWidget(tabCaption(QStringLiteral("Duck % = residual level when Duck mode is on (50% = half volume). "
                                                "Enable the Duck fader for a per-cue level; otherwise Settings \u2192 "
                                                "Audio duck amount applies to all beds."),
                                 9, content));
    varispeed_ = tabCheckBox(QStringLiteral("Varispeed (tempo changes pitch)"), 11, content);
    varispeed_->setToolTip(
        QStringLiteral("Offline resample at fire \u2014 leave off unless you want tape-style rate."));
    // Applied by resampling at the next fire: nothing to hear now.
    connect(varispeed_, &QCheckBox::clicked, this, [this](bool on) {
        model_.edit([on](SoundButton& b) { b.effects.varispeedOn = on; }, CueEditorModel::Push::none);
    });
    column->addWidget(varispeed_);
    column->addWidget(tabCaption(QStringLiteral("Volume is the cue fader and reaches 200% (+6 dB)."), 9, content));
    return content;
}

// Pulls the state of the controls from the pad and makes no edit itself, so a change that started
// in one of them is not written a second time.
void FxTab::refresh() {
    const CueEffects& e = model_.button().effects;
    {
        const QSignalBlocker quiet(reverbSwitch_);
        reverbSwitch_->setChecked(e.reverbOn);
    }
    types_->setCurrent(int(e.reverbType));
    types_->setEnabled(e.reverbOn);
    wet_->refresh();
    const QString wet = wholePercent(e.reverb);
    if (wetText_->text() != wet) wetText_->setText(wet);
    hpf_->refresh();
    lpf_->refresh();
    hpf_->setEnabled(e.reverbOn);
    lpf_->setEnabled(e.reverbOn);
    const QString hpf = reverbHpfCaption(e.reverbHpfHz), lpf = reverbLpfCaption(e.reverbLpfHz);
    if (hpfCaption_->text() != hpf) hpfCaption_->setText(hpf);
    if (lpfCaption_->text() != lpf) lpfCaption_->setText(lpf);
    for (EffectFader* f : faders_)
        f->refresh();
    // This blocker has no braces of its own: it lasts to the end of the method and so covers the
    // setChecked() below.
    const QSignalBlocker quiet(varispeed_);
    varispeed_->setChecked(e.varispeedOn);
}

QAbstractButton* FxTab::reverbTypeSegment(ReverbType type) const { return types_->option(int(type)); }
QString FxTab::wetText() const { return wetText_->text(); }
QString FxTab::hpfCaption() const { return hpfCaption_->text(); }
QString FxTab::lpfCaption() const { return lpfCaption_->text(); }

} // namespace qv
