/*
 * Builds the page that edits a pad's stereo image, output bus and extra sends. Controls change the
 * pad through write() or ask the model for whole actions such as analyze, A/B, copy and paste;
 * refresh() reads the pad and the model back into the widgets. It runs at the end of construction,
 * when the model changes and when the imaging clipboard changes. The functions in imagingTab hold
 * the send-list rules and the texts, free of widgets. The advanced section is folded by
 * showAdvanced(), which follows the model's flag rather than the header's click.
 */
#include "editors/cue/tabs/ImageTab.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/tabs/TabWidgets.h"
#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RevealVeil.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/playback/Playback.h"

namespace qv {

namespace imagingTab {

namespace {
bool forBus(const BusSend& send, AudioBusId bus) { return send.bus == bus; }
} // namespace

// A send counts as on when the list has an entry for the bus, whatever its gain: one pulled down
// to 0 is still on and keeps its slider.
bool sends(const CueEffects& fx, AudioBusId bus) {
    return fx.busSends &&
           std::any_of(fx.busSends->begin(), fx.busSends->end(), [bus](const BusSend& s) { return forBus(s, bus); });
}

// Removes the bus's entries before adding one, so the bus is listed at most once after this call.
// Switching on starts at full gain: a send at 0.4 that is switched off and on comes back at 1.0. A
// list that runs empty is stored as no list at all.
void setSend(CueEffects& fx, AudioBusId bus, bool on) {
    std::vector<BusSend> list = fx.busSends.value_or(std::vector<BusSend>{});
    std::erase_if(list, [bus](const BusSend& s) { return forBus(s, bus); });
    if (on) list.push_back({bus, 1.0f});
    fx.busSends = list.empty() ? std::nullopt : std::optional(std::move(list));
}

// With no entry the answer is 1.0, the gain setSend() gives a new send, so a slider hidden until
// now already stands where the send begins.
double sendGain(const CueEffects& fx, AudioBusId bus) {
    if (fx.busSends)
        for (const BusSend& s : *fx.busSends)
            if (forBus(s, bus)) return s.gain;
    return 1.0;
}

// Changes the first entry for the bus, the same one sendGain() reads, and does nothing when there
// is none. Creating a send is left to setSend(), so moving a slider cannot switch one on.
void setSendGain(CueEffects& fx, AudioBusId bus, double gain) {
    if (!fx.busSends) return;
    for (BusSend& s : *fx.busSends)
        if (forBus(s, bus)) {
            s.gain = float(gain);
            return;
        }
}

// Holds the pan to its range for display only; the stored value is left as it is.
double shownPan(const CueEffects& fx) { return ImagingRange::pan.clamp(fx.pan, 0.0f); }

// panDisplay() works on a CueEffects, so the held pan is put into a fresh one. That way the text
// agrees with the knob even when the stored pan lies outside the range.
QString panText(const CueEffects& fx) {
    CueEffects shown;
    shown.pan = float(shownPan(fx));
    return QString::fromStdString(shown.panDisplay());
}

// Width is stored as a factor: 1.25 reads "Width 125%". It is shown as stored, without being held
// to the slider's range.
QString widthCaption(const CueEffects& fx) {
    return QStringLiteral("Width ") + QString::asprintf("%.0f%%", double(fx.width) * 100);
}

QString delayCaption(const CueEffects& fx) { return QString::asprintf("L/R delay %+.1f ms", double(fx.delayMs)); }

} // namespace imagingTab

namespace {

// The picker's segments in order. A chosen index is looked up here and refresh() searches here for
// the way back, while modeSegment() uses the enum's own number, so the list has to follow the
// enum's values.
constexpr std::array<ChannelMode, 5> kImageModes{ChannelMode::stereo, ChannelMode::monoSum, ChannelMode::monoLeft,
                                                 ChannelMode::monoRight, ChannelMode::swap};
// The bus menu's items in order, the menu index being the position here. Automatic must stay first
// because refresh() falls back to index 0 for a bus that is not listed.
constexpr std::array<CueOutputBus, 9> kImageBuses{
    CueOutputBus::automatic, CueOutputBus::broadcast, CueOutputBus::monitor,
    CueOutputBus::aux1,      CueOutputBus::aux2,      CueOutputBus::aux3,
    CueOutputBus::aux4,      CueOutputBus::dsm,       CueOutputBus::scoreboard};
const QColor kImageLeft = toQColor(QVColor::btnPlay);
const QColor kImageRight = toQColor(QVColor::btnCue);
/// The advanced section's fold: ease-out over 0.12 s.
MotionCurve imageFoldCurve() { return {120, QEasingCurve::OutCubic}; }

QLabel* imageCaption(const QString& text, double size, const QColor& color, QWidget* parent,
                     QFont::Weight weight = QFont::DemiBold) {
    return leadingLabel(text, QVFonts::system(size, weight), color, parent);
}

QLabel* rowCaption(const QString& text, QWidget* parent) {
    auto* l = imageCaption(text, 11, toQColor(QVColor::muted), parent);
    l->setFixedWidth(40);
    return l;
}

QHBoxLayout* imageRow(QWidget* owner, int spacing) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

/// The fold-out header: a chevron that turns a quarter while open and the title, in the accent, its whole
/// rectangle the hit area.
class ImageFoldHeader : public QAbstractButton {
public:
    explicit ImageFoldHeader(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Runs from 0 (closed) to 1 (open); each step asks for a repaint, and paintEvent() reads
        // the value then.
        turn_ = new MotionValue(0, this, [this] { update(); });
    }
    // An unchanged state returns at once, so a turn under way is not restarted. A header that is
    // not visible gets the default curve in place of the fold's 0.12 s one.
    void setOpen(bool open) {
        if (open == open_) return;
        open_ = open;
        turn_->animateTo(open ? 1 : 0, isVisible() ? imageFoldCurve() : MotionCurve{});
    }
    // With the fixed vertical policy the 20 here is the row's height, while the 200 is only a
    // wish, since the width expands.
    QSize sizeHint() const override { return {200, 20}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = toQColor(QVColor::accent);
        p.save();
        // The origin moves to the chevron's centre first, so that it turns on the spot: its box
        // reaches from -6 to 6 around that point. Half way, a value of 0.5 gives 45 degrees; at 1
        // the chevron points down.
        p.translate(7, height() / 2.0);
        p.rotate(90 * turn_->value());
        ShellIcons::paint(p, QRectF(-6, -6, 12, 12), "chevron.right", accent, 10, QFont::Bold);
        // Undoes the shift and the turn before the title is drawn, which would otherwise rotate
        // with the chevron.
        p.restore();
        p.setFont(QVFonts::system(12, QFont::DemiBold));
        p.setPen(accent);
        p.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    MotionValue* turn_;
    bool open_ = false;
};

} // namespace

ImageTab::ImageTab(CueEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildModeRow());
    column->addWidget(buildPanRow());
    column->addWidget(buildActionRow());
    column->addWidget(buildSends());
    note_ = imageCaption({}, 10, toQColor(QVColor::timerElapsed), this, QFont::Normal);
    note_->setWordWrap(true);
    note_->setMaximumHeight(2 * QFontMetrics(note_->font()).lineSpacing() + 2); // at most two lines
    column->addWidget(note_);
    auto* header = new ImageFoldHeader(QStringLiteral("Advanced imaging"), this);
    advancedHeader_ = header;
    // The click only flips the model's flag. The fold itself starts in refresh(), which hands the
    // flag to showAdvanced().
    connect(header, &QAbstractButton::clicked, this, [this] { model_.setImageAdvanced(!model_.imageAdvanced()); });
    column->addWidget(header);
    column->addWidget(buildAdvanced());
    column->addStretch(1);
    connect(&model_, &CueEditorModel::changed, this, &ImageTab::refresh);
    // Paste is enabled by the store's clipboard, which can change without an edit to this pad.
    connect(&model_.store().playback.modes(), &TransportModes::imagingClipboardChanged, this, &ImageTab::refresh);
    refresh();
}

// Narrows an edit of the pad to its effects. `live` decides whether the change is also pushed to
// sounding voices; the pan slider and its C button ask for that. `change` is held by reference and
// must run before edit() returns.
void ImageTab::write(const std::function<void(CueEffects&)>& change, bool live) {
    model_.edit([&](SoundButton& b) { change(b.effects); },
                live ? CueEditorModel::Push::live : CueEditorModel::Push::none);
}

// Mode, pan and, on request, width go in as one edit. The pan is centred in each case, as a
// leftover offset would pull the corrected image to one side again.
void ImageTab::fix(ChannelMode mode, bool resetWidth) {
    write([&](CueEffects& fx) {
        fx.channelMode = mode;
        fx.pan = 0;
        if (resetWidth) fx.width = 1;
    });
}

QWidget* ImageTab::buildModeRow() {
    auto* row = new QWidget(this);
    auto* layout = imageRow(row, 6);
    layout->addWidget(rowCaption(QStringLiteral("Mode"), row));
    QStringList names;
    for (const ChannelMode mode : kImageModes)
        names << QString::fromUtf8(title(mode).data(), qsizetype(title(mode).size()));
    modes_ = new SegmentedPicker(names, 11, 8, row);
    connect(modes_, &SegmentedPicker::chosen, this, [this](int index) {
        if (index < 0 || index >= int(kImageModes.size())) return;
        write([mode = kImageModes[std::size_t(index)]](CueEffects& fx) { fx.channelMode = mode; });
    });
    layout->addWidget(modes_);
    layout->addStretch(1);
    return row;
}

QWidget* ImageTab::buildPanRow() {
    auto* row = new QWidget(this);
    auto* layout = imageRow(row, 6);
    layout->addWidget(rowCaption(QStringLiteral("Pan"), row));
    layout->addWidget(imageCaption(QStringLiteral("L"), 10, kImageLeft, row, QFont::Bold));
    pan_ = new BoundSlider({[this] { return imagingTab::shownPan(model_.button().effects); },
                            [this](double v) { write([v](CueEffects& fx) { fx.pan = float(v); }, true); }},
                           ImagingRange::pan.lo, ImagingRange::pan.hi, row);
    layout->addWidget(pan_, 1);
    layout->addWidget(imageCaption(QStringLiteral("R"), 10, kImageRight, row, QFont::Bold));
    panText_ = leadingLabel({}, QVFonts::mono(11, QFont::Bold), toQColor(QVColor::text), row);
    // The slider takes the row's spare width; a text that grew and shrank would change its length
    // during a drag, hence the fixed 32.
    panText_->setFixedWidth(32);
    panText_->setAlignment(Qt::AlignCenter);
    layout->addWidget(panText_);
    auto* center = miniButton(QStringLiteral("C"), row);
    connect(center, &QAbstractButton::clicked, this, [this] { write([](CueEffects& fx) { fx.pan = 0; }, true); });
    buttons_[std::size_t(Button::center)] = center;
    layout->addWidget(center);
    return row;
}

QWidget* ImageTab::buildActionRow() {
    auto* row = new QWidget(this);
    auto* layout = imageRow(row, 6);
    const auto add = [&](Button which, const QString& title, std::function<void()> action) {
        auto* b = miniButton(title, row);
        connect(b, &QAbstractButton::clicked, this, std::move(action));
        buttons_[std::size_t(which)] = b;
        layout->addWidget(b);
    };
    add(Button::analyze, QStringLiteral("Analyze"), [this] { model_.runAnalyze(); });
    // refresh() disables this button while there is no analysis, and the check repeats that before
    // the result is read. The mode is passed to fix() by value, so it holds even if the edit
    // replaces the analysis.
    add(Button::applyFix, QStringLiteral("Apply fix"), [this] {
        if (const auto& a = model_.analysis()) fix(a->suggestedMode);
    });
    add(Button::centerMono, QStringLiteral("Center mono"), [this] { fix(ChannelMode::monoSum, true); });
    add(Button::fixL, QStringLiteral("Fix L"), [this] { fix(ChannelMode::monoLeft); });
    add(Button::fixR, QStringLiteral("Fix R"), [this] { fix(ChannelMode::monoRight); });
    layout->addStretch(1);
    layout->addWidget(imageCaption(QStringLiteral("Bus"), 10, toQColor(QVColor::muted), row, QFont::Normal));
    bus_ = new QComboBox(row);
    bus_->setFixedWidth(110);
    bus_->setFont(QVFonts::system(10));
    bus_->setFocusPolicy(Qt::NoFocus);
    bus_->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
                       " padding: 1px 6px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2;"
                       " selection-background-color: %4; }")
            .arg(toQColor(QVColor::panelElevated).name(), toQColor(QVColor::text).name(),
                 toQColor(QVColor::border).name(), toQColor(QVColor::accent).name()));
    // busOf() gives nothing for a choice without a fixed bus, which is then shown as Auto.
    for (const CueOutputBus bus : kImageBuses) {
        const auto fixed = busOf(bus);
        bus_->addItem(fixed ? QString::fromUtf8(title(*fixed).data(), qsizetype(title(*fixed).size()))
                            : QStringLiteral("Auto"));
    }
    // The user's choice only: a refresh sets the index quietly.
    connect(bus_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(kImageBuses.size())) return;
        write([bus = kImageBuses[std::size_t(index)]](CueEffects& fx) { fx.outputBus = bus; });
    });
    layout->addWidget(bus_);
    return row;
}

QWidget* ImageTab::buildSends() {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(imageCaption(QStringLiteral("Extra sends"), 10, toQColor(QVColor::muted), block));
    // Position i stands for the same bus in kSendBuses, sendBoxes_ and sendSliders_, and refresh()
    // walks them by that index.
    for (std::size_t i = 0; i < imagingTab::kSendBuses.size(); ++i) {
        const AudioBusId bus = imagingTab::kSendBuses[i];
        auto* row = new QWidget(block);
        auto* layout = imageRow(row, 8);
        auto* box = tabCheckBox(QString::fromUtf8(title(bus).data(), qsizetype(title(bus).size())), 11, row);
        box->setMinimumWidth(96);
        connect(box, &QAbstractButton::clicked, this,
                [this, bus](bool on) { write([bus, on](CueEffects& fx) { imagingTab::setSend(fx, bus, on); }); });
        auto* slider = new BoundSlider(
            {[this, bus] { return imagingTab::sendGain(model_.button().effects, bus); },
             [this, bus](double v) { write([bus, v](CueEffects& fx) { imagingTab::setSendGain(fx, bus, v); }); }},
            0, 1, row);
        slider->setMaximumWidth(160);
        layout->addWidget(box);
        layout->addWidget(slider);
        layout->addStretch(1);
        sendBoxes_[i] = box;
        sendSliders_[i] = slider;
        column->addWidget(row);
    }
    return block;
}

QWidget* ImageTab::buildAdvanced() {
    advanced_ = new QWidget(this);
    // Its picture, which slides during a fold, is taken on the ground of the box the sheet frames the page in.
    QPalette ground = advanced_->palette();
    ground.setColor(QPalette::Window, EditorColors::boxGround);
    advanced_->setPalette(ground);
    auto* column = new QVBoxLayout(advanced_);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto* abRow = new QHBoxLayout;
    abRow->setSpacing(6);
    const auto add = [&](Button which, const QString& title, std::function<void()> action) {
        auto* b = miniButton(title, advanced_);
        connect(b, &QAbstractButton::clicked, this, std::move(action));
        buttons_[std::size_t(which)] = b;
        abRow->addWidget(b);
    };
    add(Button::ab, QStringLiteral("A/B"), [this] { model_.toggleAB(); });
    add(Button::copy, QStringLiteral("Copy"), [this] { model_.copyImaging(); });
    add(Button::paste, QStringLiteral("Paste"), [this] { model_.pasteImaging(); });
    solo_ = tabCheckBox(QStringLiteral("Solo preview"), 10, advanced_);
    connect(solo_, &QAbstractButton::clicked, this, [this](bool on) { model_.setAemSolo(on); });
    abRow->addWidget(solo_);
    add(Button::resetImage, QStringLiteral("Reset image"), [this] { model_.resetImage(); });
    abRow->addStretch(1);
    column->addLayout(abRow);

    const auto captioned = [this](QLabel*& caption, BoundSlider* slider, const QColor& color) {
        auto* box = new QVBoxLayout;
        box->setSpacing(3);
        caption = imageCaption({}, 10, color, advanced_);
        box->addWidget(caption);
        box->addWidget(slider);
        return box;
    };
    auto* widthRow = new QHBoxLayout;
    widthRow->setSpacing(10);
    width_ = new BoundSlider({[this] { return double(model_.button().effects.width); },
                              [this](double v) { write([v](CueEffects& fx) { fx.width = float(v); }); }},
                             ImagingRange::width.lo, ImagingRange::width.hi, advanced_);
    delay_ = new BoundSlider({[this] { return double(model_.button().effects.delayMs); },
                              [this](double v) { write([v](CueEffects& fx) { fx.delayMs = float(v); }); }},
                             ImagingRange::delayMs.lo, ImagingRange::delayMs.hi, advanced_);
    widthRow->addLayout(captioned(widthCaption_, width_, toQColor(QVColor::muted)), 1);
    widthRow->addLayout(captioned(delayCaption_, delay_, toQColor(QVColor::muted)), 1);
    column->addLayout(widthRow);

    auto* sideRow = new QHBoxLayout;
    sideRow->setSpacing(14);
    // One pass per side, 0 being left. The same number indexes gains_, mutes_ and phases_ and the
    // flags in refresh(). `left` is captured by value because the handlers outlive the loop.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        auto* sideColumn = new QVBoxLayout;
        sideColumn->setSpacing(3);
        sideColumn->addWidget(imageCaption(left ? QStringLiteral("L gain") : QStringLiteral("R gain"), 10,
                                           left ? kImageLeft : kImageRight, advanced_));
        auto* gain = new BoundSlider(
            {[this, left] { return double(left ? model_.button().effects.gainL : model_.button().effects.gainR); },
             [this, left](double v) { write([left, v](CueEffects& fx) { (left ? fx.gainL : fx.gainR) = float(v); }); }},
            ImagingRange::gain.lo, ImagingRange::gain.hi, advanced_);
        auto* mute = tabCheckBox(left ? QStringLiteral("Mute L") : QStringLiteral("Mute R"), 10, advanced_);
        auto* phase =
            tabCheckBox(left ? QStringLiteral("\u2205 Phase L") : QStringLiteral("\u2205 Phase R"), 10, advanced_);
        connect(mute, &QAbstractButton::clicked, this,
                [this, left](bool on) { write([left, on](CueEffects& fx) { (left ? fx.muteL : fx.muteR) = on; }); });
        connect(phase, &QAbstractButton::clicked, this, [this, left](bool on) {
            write([left, on](CueEffects& fx) { (left ? fx.invertPhaseL : fx.invertPhaseR) = on; });
        });
        sideColumn->addWidget(gain);
        sideColumn->addWidget(mute);
        sideColumn->addWidget(phase);
        gains_[std::size_t(side)] = gain;
        mutes_[std::size_t(side)] = mute;
        phases_[std::size_t(side)] = phase;
        sideRow->addLayout(sideColumn, 1);
    }
    column->addLayout(sideRow);
    column->addWidget(imageCaption(QStringLiteral("Advanced bakes on next fire (except pan)."), 9,
                                   toQColor(QVColor::muted), advanced_, QFont::Normal));
    // Starts folded. If the model already has the section open, the constructor's refresh() shows
    // it at once, because the page is not visible yet and nothing is animated.
    advanced_->setVisible(false);
    return advanced_;
}

void ImageTab::showAdvanced(bool on) {
    // Every refresh asks; only a new answer folds (a running fold is not restarted by other edits).
    if (on == advancedOpen_) return;
    // Recorded before the fold starts, so refreshes that arrive while it runs return at the test
    // above.
    advancedOpen_ = on;
    // The member has a base type because ImageFoldHeader is known to this source only; the
    // constructor stores nothing else in it, which makes the cast valid.
    static_cast<ImageFoldHeader*>(advancedHeader_)->setOpen(on);
    if (!isVisible()) { // not on screen: no picture to animate
        advanced_->setVisible(on);
        return;
    }
    // The section comes in from and goes out to its top edge with a fade; what lies below moves along.
    QWidget* section = advanced_;
    // When opening, the section must be visible before its picture is taken. When closing it stays
    // visible here, and the callback given to the veil hides it.
    if (on) section->setVisible(true);
    RevealVeil::start(
        section, on, EditorColors::boxGround, imageFoldCurve(), [section, on] { section->setVisible(on); }, true);
}

void ImageTab::refresh() {
    const CueEffects& fx = model_.button().effects;
    {
        const auto at = std::find(kImageModes.begin(), kImageModes.end(), fx.channelMode);
        modes_->setCurrent(at == kImageModes.end() ? -1 : int(at - kImageModes.begin()));
    }
    pan_->refresh();
    panText_->setText(imagingTab::panText(fx));
    {
        const auto at = std::find(kImageBuses.begin(), kImageBuses.end(), fx.outputBus);
        const QSignalBlocker quiet(bus_);
        bus_->setCurrentIndex(at == kImageBuses.end() ? 0 : int(at - kImageBuses.begin()));
    }
    for (std::size_t i = 0; i < imagingTab::kSendBuses.size(); ++i) {
        const bool on = imagingTab::sends(fx, imagingTab::kSendBuses[i]);
        {
            const QSignalBlocker quiet(sendBoxes_[i]);
            sendBoxes_[i]->setChecked(on);
        }
        // The slider is shown only for a send that is on. It is refreshed while hidden too, so it
        // has the right place when it appears.
        sendSliders_[i]->setVisible(on);
        sendSliders_[i]->refresh();
    }
    // The optional decides three things together: whether Apply fix can be clicked, the note's
    // text and whether the note takes up room.
    const auto& analysis = model_.analysis();
    buttons_[std::size_t(Button::applyFix)]->setEnabled(analysis.has_value());
    note_->setText(analysis ? QString::fromStdString(analysis->note) : QString());
    note_->setVisible(analysis.has_value());

    showAdvanced(model_.imageAdvanced());
    buttons_[std::size_t(Button::ab)]->setText(model_.abEngaged() ? QStringLiteral("B") : QStringLiteral("A/B"));
    buttons_[std::size_t(Button::paste)]->setEnabled(model_.store().playback.modes().imagingClipboard().has_value());
    {
        const QSignalBlocker quiet(solo_);
        solo_->setChecked(model_.aemSolo());
    }
    width_->refresh();
    delay_->refresh();
    widthCaption_->setText(imagingTab::widthCaption(fx));
    delayCaption_->setText(imagingTab::delayCaption(fx));
    // Indexed by side, then by 0 for mute and 1 for phase: the right side's mute is [1][0].
    const std::array<std::array<bool, 2>, 2> sideFlags{{{fx.muteL, fx.invertPhaseL}, {fx.muteR, fx.invertPhaseR}}};
    for (std::size_t side = 0; side < 2; ++side) {
        gains_[side]->refresh();
        const QSignalBlocker quietMute(mutes_[side]);
        const QSignalBlocker quietPhase(phases_[side]);
        mutes_[side]->setChecked(sideFlags[side][0]);
        phases_[side]->setChecked(sideFlags[side][1]);
    }
}

// The fold header is kept outside buttons_, so its name is handled before the rest are used as
// indexes.
QAbstractButton* ImageTab::button(Button which) const {
    return which == Button::advanced ? advancedHeader_ : buttons_[std::size_t(which)];
}

QAbstractButton* ImageTab::modeSegment(ChannelMode mode) const { return modes_->option(int(mode)); }

QString ImageTab::panText() const { return panText_->text(); }
// isHidden() tells whether the note itself was hidden, while isVisible() would also be false when
// the page is not on screen. The answer is therefore the same before the sheet is shown.
QString ImageTab::noteText() const { return note_->isHidden() ? QString() : note_->text(); }
bool ImageTab::noteShown() const { return !note_->isHidden(); }
QString ImageTab::widthCaption() const { return widthCaption_->text(); }
QString ImageTab::delayCaption() const { return delayCaption_->text(); }

} // namespace qv
