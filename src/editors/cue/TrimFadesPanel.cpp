/*
 * Lets the user set a pad's marks and fades on the model's working copy. A control's action goes
 * through model_.edit() to one of the small rule functions in trim_panel, or sets the mode or the
 * Custom Trim switch on the model. The model's changed signal leads back to refresh(), which reads
 * the new state into the readouts, steppers, labels and trim editor. The trim editor sits in a
 * slot with a sync function, so it can be replaced; the slot also ticks the playhead while the pad
 * sounds. handOver() writes the copy to the show and then opens the studio.
 */
#include "editors/cue/TrimFadesPanel.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editors/EditorSlot.h"
#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/trim/TrimEditorView.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/core/LiveSound.h"

namespace qv {

namespace trim_panel {

namespace {

constexpr double kNoFade = 0.001;
// The smallest span in seconds, kept from both sides: heldMarkIn() stays this far before the out
// point and heldMarkOut() this far after the mark in.
constexpr double kMinSpan = 0.01;

// Builds the envelope anew from the fade times and the current span. The reset comes first so that
// resolvedEnvelope() runs with no stored envelope and its result cannot carry over old points.
void rebuildEnvelope(SoundButton& pad) {
    pad.effects.volumeEnvelope.reset();
    pad.effects.volumeEnvelope = pad.effects.resolvedEnvelope(pad.markIn, pad.outPoint());
}

} // namespace

// The conditional picks the field itself, so the assignment lands in fadeIn or fadeOut. The time
// is stored before the rebuild because the rebuild works from the fades held in the pad; the other
// way round, the envelope would lag one edit behind.
void writeFadeTime(SoundButton& pad, bool fadeIn, double seconds) {
    (fadeIn ? pad.effects.fadeIn : pad.effects.fadeOut) = typedFadeTime(seconds);
    rebuildEnvelope(pad);
}

// The envelope is left unset here, not rebuilt from the zero fades, so fadesActive() turns false
// and the point count disappears.
void clearFades(SoundButton& pad) {
    pad.effects.fadeIn = 0;
    pad.effects.fadeOut = 0;
    pad.effects.volumeEnvelope.reset();
}

void halfSecondFades(SoundButton& pad) {
    pad.effects.fadeIn = 0.5;
    pad.effects.fadeOut = 0.5;
    rebuildEnvelope(pad);
}

// The floor of 0 is applied last and so wins over the gap. With the out point at 10, a value of 12
// becomes 9.99; with the out point at 0.005, the gap would give -0.005 and the result is 0.
double heldMarkIn(const SoundButton& pad, double value) {
    return std::max(std::min(value, pad.outPoint() - kMinSpan), 0.0);
}

// The duration is applied last and so wins over the gap. With the mark in at 2 and a duration of
// 10, a value of 1 becomes 2.01 and a value of 15 becomes 10.
double heldMarkOut(const SoundButton& pad, double value) {
    return std::min(std::max(value, pad.markIn + kMinSpan), pad.duration);
}

void writeMark(SoundButton& pad, bool markIn, double seconds) {
    // Both ends are read before the write, since followMarks() needs the old span beside the pad's
    // new one. Taken after it, the old and new marks would be equal and the move would be lost.
    // The out end comes from outPoint(), not from the markOut field.
    const double in = pad.markIn, out = pad.outPoint();
    if (markIn)
        pad.markIn = heldMarkIn(pad, seconds);
    else
        pad.markOut = heldMarkOut(pad, seconds);
    followMarks(pad, in, out);
}

// The three tests are joined by "or", so an envelope with points counts as active even when both
// fade times are 0. A fade of exactly 0.001 s does not count, because the comparison is strict.
bool fadesActive(const SoundButton& pad) {
    const CueEffects& fx = pad.effects;
    return fx.fadeIn > kNoFade || fx.fadeOut > kNoFade || (fx.volumeEnvelope && !fx.volumeEnvelope->empty());
}

// A missing envelope and one of up to two points both give no count, which makes refresh() hide
// the points label: 2 points give nothing, 3 points give 3.
std::optional<long long> envelopePointCount(const SoundButton& pad) {
    const auto& envelope = pad.effects.volumeEnvelope;
    if (!envelope || envelope->size() < 3) return std::nullopt;
    return static_cast<long long>(envelope->size());
}

QString hint(bool fadesMode) {
    return fadesMode ? QStringLiteral("Yellow line = volume · grab start/end points to start fade in/out (auto knee like "
                                      "0.1s) · drag knees · double-click adds · Alt+click deletes · scroll zooms")
                     : QStringLiteral("Drag green/red markers (on the line) · scroll to zoom · shift-scroll to pan");
}

} // namespace trim_panel

namespace {

const QColor kTotal = Qt::white;
const QColor kRemain{224, 112, 96};
const QColor kAreaGround{6, 8, 14};
const QColor kTunerGround{26, 32, 48};
constexpr int kEditorHeight = 128;
constexpr double kDimmed = 0.55;
constexpr int kPanelTimelineMs = 50;

QString timeText(double seconds) { return QString::fromStdString(formatTimeMS(seconds)); }

/// The trim editor's near-black rounded ground with its faint outline.
class EditorArea final : public QWidget {
public:
    explicit EditorArea(QWidget* parent) : QWidget(parent) {
        setFixedHeight(kEditorHeight);
        setToolTip(QStringLiteral("Double-click for Waveform Studio"));
        auto* layout = new QVBoxLayout(this);
        // The margin of one pixel keeps the editor inside the outline that paintEvent() draws;
        // without it the child would cover the line.
        layout->setContentsMargins(1, 1, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the centre of the one-pixel pen on the middle of the edge
        // pixels, so the antialiased outline is neither cut off nor smeared over two rows.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.fillPath(shape, kAreaGround);
        p.setPen(QPen(withAlpha(Qt::white, 0.05), 1));
        p.drawPath(shape);
    }
};

/// A fine tuner framed on its dark slate ground.
class TunerFrame final : public QWidget {
public:
    TunerFrame(QWidget* content, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        // Adding the content to the layout makes this frame its Qt parent, so the content is
        // deleted together with the frame.
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintRoundedPanel(p, QRectF(rect()), kTunerGround, std::nullopt, 4);
    }
};

QPushButton* toolButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Inside a QDialog, Qt makes push buttons auto-default, and Enter typed in a field could then
    // press one of them. The Fullscreen button turns this off as well.
    b->setAutoDefault(false);
    b->setFont(QVFonts::system(10));
    return b;
}

} // namespace

// The order matters: the slot is built around area_, so buildEditorArea() has to run first, and
// installEditor() and refresh() both go through slot_, which is null until then.
TrimFadesPanel::TrimFadesPanel(CueEditorModel& model, std::function<void(const Uuid&)> openWaveformStudio,
                               QWidget* parent)
    : QWidget(parent), model_(model), openWaveformStudio_(std::move(openWaveformStudio)),
      slot_(nullptr) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(buildHeader());
    column->addWidget(buildReadouts());
    column->addWidget(buildEditorArea());
    column->addWidget(buildTuning());

    // The playhead follows the sound at up to 20 frames a second, and only while the pad sounds.
    slot_ = new EditorSlot(area_, kPanelTimelineMs, this);
    // A tick refreshes just the two readouts that move with the playhead. The others wait for
    // refresh(), which runs when the model changes.
    slot_->setOnTick([this] {
        elapsed_->refresh();
        remain_->refresh();
    });
    installEditor();
    connect(&model_.store().live(), &LiveSound::voicesChanged, this, &TrimFadesPanel::followVoices);
    connect(&model_, &CueEditorModel::changed, this, &TrimFadesPanel::refresh);
    // The signals report later changes only, so both are called once by hand. A pad that already
    // sounds when the panel opens gets its moving playhead at once.
    refresh();
    followVoices();
}

QWidget* TrimFadesPanel::buildHeader() {
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    column->addLayout(row);

    mode_ = new SegmentedPicker({QStringLiteral("Marks"), QStringLiteral("Fades")}, 11, 10, header);
    mode_->setFixedWidth(160);
    // Index 1 means Fades, and refresh() uses the same mapping when it sets the picker. A new or
    // moved segment has to be changed in both places.
    connect(mode_, &SegmentedPicker::chosen, this, [this](int index) {
        model_.setTrimMode(index == 1 ? TrimEditorCore::EditMode::fades : TrimEditorCore::EditMode::marks);
    });
    row->addWidget(mode_, 0, Qt::AlignVCenter);

    row->addStretch(1);

    auto* fullscreen = new QPushButton(QStringLiteral("Fullscreen"), header);
    fullscreen->setAutoDefault(false);
    fullscreen->setFont(QVFonts::system(11, QFont::DemiBold));
    fullscreen->setIcon(ShellIcons::icon("arrow.up.left.and.arrow.down.right", QVChrome::text, 12));
    fullscreen->setToolTip(QStringLiteral("Open Waveform Studio (same marks & fades)"));
    connect(fullscreen, &QPushButton::clicked, this, &TrimFadesPanel::handOver);
    fullscreen_ = fullscreen;
    row->addWidget(fullscreen_, 0, Qt::AlignVCenter);

    customTrim_ = switchToggle(header);
    customTrim_->setAccessibleName(QStringLiteral("Custom Trim"));
    // Uses clicked, which Qt sends for a user's press but not for setChecked(), so refresh() can
    // set the switch without writing back to the model.
    connect(customTrim_, &QAbstractButton::clicked, this, [this](bool on) { model_.setCustomTrim(on); });
    row->addWidget(customTrim_, 0, Qt::AlignVCenter);
    row->addWidget(leadingLabel(QStringLiteral("Custom Trim"), QVFonts::system(11), QVChrome::text, header), 0,
                   Qt::AlignVCenter);

    // The whole width under the controls, two lines at most: what does not fit ends in "…", and the whole
    // hint is one hover away.
    hint_ = new LineLimitedLabel(2, header);
    hint_->setFont(QVFonts::system(10));
    setLabelColor(hint_, QVChrome::muted);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(hint_);
    return header;
}

QWidget* TrimFadesPanel::buildReadouts() {
    auto* readouts = new QWidget(this);
    auto* row = new QHBoxLayout(readouts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The readouts start with empty text and pull their value through a source function at each
    // refresh, so nothing has to push times into them.
    markInBadge_ = markBadge(QStringLiteral("Mark In"), QString(), EditorColors::on, readouts);
    markInBadge_->setSource([this] { return timeText(model_.button().markIn); });
    total_ = timeStat(QStringLiteral("Total"), QString(), kTotal, readouts);
    total_->setSource([this] { return timeText(model_.button().duration); });
    elapsed_ = timeStat(QStringLiteral("Elapsed"), QString(), EditorColors::amber, readouts);
    elapsed_->setSource([this] {
        const LiveSound& live = model_.store().live();
        const Uuid& id = model_.button().id;
        // A silent pad shows 0 and does not ask for its elapsed time, so no position from an
        // earlier play stays on display.
        return timeText(live.isButtonPlaying(id) ? live.displayElapsed(id) : 0.0);
    });
    remain_ = timeStat(QStringLiteral("Remain"), QString(), kRemain, readouts);
    remain_->setSource([this] { return timeText(model_.remainingPreview()); });
    markOutBadge_ = markBadge(QStringLiteral("Mark Out"), QString(), EditorColors::markOut, readouts);
    markOutBadge_->setSource([this] { return timeText(model_.effectiveMarkOut()); });
    row->addWidget(markInBadge_);
    // The three middle readouts share the spare width equally, while the two mark badges take no
    // part in the stretch.
    row->addWidget(total_, 1);
    row->addWidget(elapsed_, 1);
    row->addWidget(remain_, 1);
    row->addWidget(markOutBadge_);
    return readouts;
}

QWidget* TrimFadesPanel::buildEditorArea() {
    area_ = new EditorArea(this);
    // Sends the area's events through eventFilter(), where a double-click on it is caught.
    area_->installEventFilter(this);
    return area_;
}

QWidget* TrimFadesPanel::buildTuning() {
    auto* tuning = new QWidget(this);
    auto* row = new QHBoxLayout(tuning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // Handed over as a function, so the tuners can ask for the pad's current duration and are not
    // tied to the one at build time.
    auto duration = [this] { return model_.button().duration; };
    // Makes the write half of a tuner's binding for one mark. The flag and the value are captured
    // by copy, so the function stays valid after buildTuning() returns. The hold and the
    // envelope's follow-up both happen in writeMark(), not in the tuner.
    const auto markBinding = [this](bool markIn) {
        return [this, markIn](double v) {
            model_.edit([markIn, v](SoundButton& pad) { trim_panel::writeMark(pad, markIn, v); },
                        CueEditorModel::Push::none);
        };
    };
    markInBlock_ = fineTuneBlock(QStringLiteral("Mark In"), {[this] { return model_.button().markIn; }, markBinding(true)},
                                 duration, EditorColors::on);
    markOutBlock_ = fineTuneBlock(QStringLiteral("Mark Out"),
                                  {[this] { return model_.effectiveMarkOut(); }, markBinding(false)}, duration,
                                  EditorColors::markOut);
    row->addWidget(new TunerFrame(markInBlock_, tuning), 0, Qt::AlignTop);
    row->addWidget(new TunerFrame(markOutBlock_, tuning), 0, Qt::AlignTop);

    auto* fades = new QVBoxLayout;
    fades->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    heading_ = leadingLabel(QStringLiteral("Fade times"), QVFonts::system(10, QFont::DemiBold), QVChrome::muted, tuning);
    active_ = leadingLabel(QStringLiteral("· active"), QVFonts::system(9, QFont::Bold), EditorColors::on, tuning);
    points_ = leadingLabel(QString(), QVFonts::system(9, QFont::Bold), EditorColors::amber, tuning);
    heading->addWidget(heading_);
    heading->addWidget(active_);
    heading->addWidget(points_);
    heading->addStretch(1);
    fades->addLayout(heading);

    // Reads the stored fade directly but writes through writeFadeTime(), so a step on either fade
    // also rebuilds the envelope between the marks.
    auto fadeBinding = [this](bool in) {
        return Binding<double>{[this, in] { return in ? model_.button().effects.fadeIn : model_.button().effects.fadeOut; },
                               [this, in](double v) {
                                   model_.edit([in, v](SoundButton& pad) { trim_panel::writeFadeTime(pad, in, v); },
                                               CueEditorModel::Push::none);
                               }};
    };
    fadeIn_ = fadeStepper(QStringLiteral("Fade In"), fadeBinding(true), tuning);
    fadeOut_ = fadeStepper(QStringLiteral("Fade Out"), fadeBinding(false), tuning);
    fades->addWidget(fadeIn_);
    fades->addWidget(fadeOut_);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(6);
    clear_ = toolButton(QStringLiteral("Clear"), tuning);
    halfSecond_ = toolButton(QStringLiteral("0.5s"), tuning);
    draw_ = toolButton(QStringLiteral("Draw…"), tuning);
    connect(clear_, &QAbstractButton::clicked, this,
            [this] { model_.edit(&trim_panel::clearFades, CueEditorModel::Push::none); });
    // Writes the fades first and then switches the mode, so the editor turns to the fades with the
    // new envelope already in the copy.
    connect(halfSecond_, &QAbstractButton::clicked, this, [this] {
        model_.edit(&trim_panel::halfSecondFades, CueEditorModel::Push::none);
        model_.setTrimMode(TrimEditorCore::EditMode::fades);
    });
    // Changes the mode only; the pad's fades and envelope stay as they are until a gesture in the
    // editor edits them.
    connect(draw_, &QAbstractButton::clicked, this, [this] { model_.setTrimMode(TrimEditorCore::EditMode::fades); });
    tools->addWidget(clear_);
    tools->addWidget(halfSecond_);
    tools->addWidget(draw_);
    tools->addStretch(1);
    fades->addLayout(tools);

    row->addLayout(fades);
    row->addStretch(1);
    return tuning;
}

void TrimFadesPanel::installEditor() {
    const LiveSound& live = model_.store().live();
    auto* editor = new TrimEditorView(live, false);
    editor->setOnEdited([this](const TrimValues& v) {
        // Every gesture step edits the copy; the mark out is stored as dragged (the editor holds it).
        model_.edit(
            [&v](SoundButton& pad) {
                // The values are written straight, without writeMark(): the envelope arrives in
                // the same TrimValues as the marks, so there is nothing to recompute. Putting all
                // five fields in one edit keeps marks and envelope from being seen out of step. v
                // is held by reference and is valid only during this callback.
                pad.markIn = v.markIn;
                pad.markOut = v.markOut;
                pad.effects.fadeIn = v.fadeIn;
                pad.effects.fadeOut = v.fadeOut;
                pad.effects.volumeEnvelope = v.volumeEnvelope;
            },
            CueEditorModel::Push::none);
    });
    // The editor's own double tap: in the fades mode it adds a point, in the marks mode it opens the studio.
    editor->setOnDoubleTap([this] {
        if (model_.trimMode() == TrimEditorCore::EditMode::marks) handOver();
    });
    // Capturing live by reference binds to the LiveSound object and not to the local name, so it
    // still holds after this function returns; that object has to outlive the sync function. The
    // pad is read from the model on each call, never cached.
    setEditor(editor, [this, editor, &live] {
        showPad(*editor, model_.button(), model_.peaks(), model_.fullFileProgress(),
                live.isButtonPlaying(model_.button().id), model_.trimMode());
    });
}

// Mouse transparency and dimming are set on the editor widget itself, so a newly placed editor has
// neither. They are applied again here, or a replacement would take the mouse while Custom Trim is
// off.
void TrimFadesPanel::setEditor(QWidget* editor, std::function<void()> sync) {
    slot_->setEditor(editor, std::move(sync));
    applyCustomTrim();
}

QWidget* TrimFadesPanel::editor() const { return slot_->editor(); }

void TrimFadesPanel::refresh() {
    const SoundButton& pad = model_.button();
    const bool fadesMode = model_.trimMode() == TrimEditorCore::EditMode::fades;
    mode_->setCurrent(fadesMode ? 1 : 0);
    hint_->setFullText(trim_panel::hint(fadesMode));
    customTrim_->setChecked(model_.customTrim()); // a programmatic set reports no click
    for (EditorReadout* r : {markInBadge_, total_, elapsed_, remain_, markOutBadge_})
        r->refresh();
    markInBlock_->refresh();
    markOutBlock_->refresh();
    fadeIn_->refresh();
    fadeOut_->refresh();
    active_->setVisible(trim_panel::fadesActive(pad));
    const auto count = trim_panel::envelopePointCount(pad);
    points_->setVisible(count.has_value());
    // The text is set only when there is a count, such as "· 5 pts" for five points. Otherwise the
    // hidden label keeps its old text, which headingText() leaves out by testing for hidden.
    if (count) points_->setText(QStringLiteral("· %1 pts").arg(*count));
    applyCustomTrim();
    // The editor comes last, after its mouse and opacity state has been brought up to date.
    slot_->sync();
}

void TrimFadesPanel::handOver() {
    // One coalesced "Edit pad" step, so the hand-over can be undone like any other edit of the pad.
    model_.writeToShow();
    // The studio is given only the pad's id, not the working copy, so the copy has to be in the
    // show before this call. With no function set, the write still happens and nothing opens.
    if (openWaveformStudio_) openWaveformStudio_(model_.button().id);
}

QString TrimFadesPanel::headingText() const {
    QString text = heading_->text();
    // Tests isHidden() and not isVisible(), because isVisible() is also false while a parent is
    // not on screen. The text therefore comes out right before the panel is first shown.
    if (!active_->isHidden()) text += QLatin1Char(' ') + active_->text();
    if (!points_->isHidden()) text += QLatin1Char(' ') + points_->text();
    return text;
}

bool TrimFadesPanel::followingPlayhead() const { return slot_->following(); }

// Runs on each refresh, so it has to be repeatable: a dimming effect already in place is reused,
// and with the switch on nothing happens unless there is one to remove. Without an editor in the
// slot it does nothing.
void TrimFadesPanel::applyCustomTrim() {
    QWidget* editor = slot_->editor();
    if (!editor) return;
    const bool on = model_.customTrim();
    editor->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(editor->graphicsEffect());
    if (on) {
        // The effect is taken away, not set to full opacity, so an enabled editor paints without
        // the detour through an offscreen effect. Qt deletes the effect when it is replaced by
        // null.
        if (effect) editor->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(editor);
        editor->setGraphicsEffect(effect);
    }
    effect->setOpacity(kDimmed);
}

// Runs whenever any voice changes, but looks only at this panel's pad, so another pad starting or
// stopping does not alter whether the playhead moves.
void TrimFadesPanel::followVoices() {
    slot_->follow(model_.store().live().isButtonPlaying(model_.button().id));
}

bool TrimFadesPanel::eventFilter(QObject* watched, QEvent* event) {
    // With Custom Trim off the editor lets the pointer through: a double-click on its area opens the studio.
    if (event->type() == QEvent::MouseButtonDblClick && watched == area_) {
        handOver();
        // Returning true ends the event here. Other events, and those of other watched objects, go
        // on to QWidget.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
