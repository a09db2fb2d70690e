/*
 * Shows one card per distinct bus id of the show options and keeps the cards in step with the
 * store. A control sends the operator's input straight to ctx_.patch, and the store's values come
 * back through redraw(), either called directly or asked for through later_. redraw() remakes the
 * cards when the list of ids changes, then fills each one through showCard(). Two controls are
 * spared by a refresh: a name field with the focus and the fader being dragged. Fader moves go out
 * unsaved, and the release of the mouse commits them once.
 */
#include "audio_setup/window/BusMixStrip.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "audio_setup/window/PatchRegionKit.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/VolumeFader.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"

namespace qv {

namespace {

const QColor kMuteRed(224, 69, 69);

QString stripText(const std::string& s) { return QString::fromStdString(s); }

/// The rounded card panel behind a bus's controls.
class BusCardPanel final : public RoundedPanel {
public:
    BusCardPanel() : RoundedPanel(toQColor(QVColor::panelElevated), toQColor(QVColor::border), 6) {}
};

/// The card's mini switch: a capsule whose knob slides to the right while on.
class BusEnableSwitch final : public QAbstractButton {
public:
    // knob_ runs from 0 (off) to 1 (on), and each of its steps repaints the switch. A click starts
    // the slide through toggled; showOn() blocks that signal and starts it by hand.
    explicit BusEnableSwitch(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        knob_ = new MotionValue(0, this, [this] { update(); });
        connect(this, &QAbstractButton::toggled, this, [this](bool on) { slide(on); });
    }
    /// Shows the store's value without reporting it as the operator's flip.
    void showOn(bool on) {
        // An unchanged value leaves a slide that is still running alone, so frequent redraws do
        // not disturb it.
        if (isChecked() == on) return;
        const QSignalBlocker quiet(this);
        setChecked(on);
        slide(on);
    }
    QSize sizeHint() const override { return {28, 16}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = knob_->value();
        // The half-pixel inset puts the 1 px outline on whole pixels instead of across two.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(toQColor(QVColor::border), 1));
        p.setBrush(mixColors(toQColor(QVColor::meterWell), toQColor(QVColor::accent), t));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const double d = track.height() - 4;
        p.setPen(Qt::NoPen);
        p.setBrush(mixColors(toQColor(QVColor::muted), toQColor(QVColor::text), t));
        // At 28 × 16 the track is 27 × 15 and the knob 11 wide, which leaves 27 - 4 - 11 = 12 px
        // of travel: its left edge goes from 2.5 at t = 0 to 14.5 at t = 1, keeping 2 px to the
        // track at both ends.
        p.drawEllipse(QRectF(track.left() + 2 + t * (track.width() - 4 - d), track.top() + 2, d, d));
    }

private:
    // Only a visible switch gets the micro motion. A card just made is filled before it is shown,
    // so its switch takes the default curve.
    void slide(bool on) { knob_->animateTo(on ? 1 : 0, isVisible() ? QVMotion::micro() : MotionCurve{}); }
    MotionValue* knob_ = nullptr;
};

QVButton::Look muteLook(bool muted) {
    QVButton::Look look;
    look.foreground = muted ? kMuteRed : toQColor(QVColor::muted);
    look.background = muted ? withAlpha(kMuteRed, 0.2) : toQColor(QVColor::meterWell);
    look.radius = 4;
    return look;
}

} // namespace

// later_ has to exist before redraw(), because makeCard() copies the pointer into the name field's
// connection.
BusMixStrip::BusMixStrip(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("busMixStrip"));
    setFixedWidth(kWidth);
    later_ = new patch::RedrawLater(this, ctx_, [this] { redraw(); });
    build();
    redraw();
}

QString BusMixStrip::routeSummary(const AudioIoConfig& io, AudioBusId bus) {
    const BusChannelMap map = io.mapFor(bus);
    if (map.outputChannels.empty()) return QStringLiteral("not patched");
    return QStringLiteral("\u2192 Out ") + stripText(map.channelsLabel());
}

// The test for finite values comes first because casting a NaN or an infinity to an integer is
// undefined. Otherwise the fraction is dropped, not rounded: 0.756 gives 75.6 and reads "75".
QString BusMixStrip::levelReadout(float volume) {
    if (!std::isfinite(volume)) return QStringLiteral("\u2014");
    return QString::number(static_cast<long long>(std::trunc(double(volume) * 100.0)));
}

// The pointer leads into cards_, so it holds only until a redraw() with a changed bus list clears
// the map. Look the card up again rather than keeping it.
const BusMixStrip::Card* BusMixStrip::card(AudioBusId bus) const {
    const auto it = cards_.find(bus);
    return it == cards_.end() ? nullptr : &it->second;
}

// Makes only the heading and the empty scrolling column; the cards come from redraw().
void BusMixStrip::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(14, 14, 14, 14);
    heading->setSpacing(4);
    heading->addWidget(patch::captionLabel(QStringLiteral("BUS LEVELS"), 0.8, this));
    QLabel* help = patch::textLabel(
        QStringLiteral("Mute / level for each bus after routing. \u266a = 1 kHz test on that bus."), 11, true, this);
    help->setWordWrap(true);
    heading->addWidget(help);
    outer->addLayout(heading);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("busMixScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a card's button would otherwise hand the keyboard to the list, out of a name being typed.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Neither the viewport nor the content fills its background, so the ground painted by
    // paintEvent() shows between the cards.
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    cardColumn_ = new QVBoxLayout(content);
    cardColumn_->setContentsMargins(12, 0, 12, 12);
    cardColumn_->setSpacing(8);
    // The stretch stays the last item of the column. It holds the cards at the top, and redraw()
    // counts on it when it works out where to insert.
    cardColumn_->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);
}

// Builds the widgets and connections of one card but leaves the store's values to showCard(). The
// handlers capture the bus id, not a position, so they do not depend on the order of the list. The
// panel has no parent until redraw() puts it in the column, whose content widget then owns it; the
// Card itself holds plain pointers and deletes nothing.
BusMixStrip::Card BusMixStrip::makeCard(AudioBusId bus) {
    Card c;
    const QString key = stripText(std::string(json::toRaw(bus)));
    auto* panel = new BusCardPanel;
    panel->setObjectName(QStringLiteral("busCard_") + key);
    c.card = panel;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(6);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    c.name = new QLineEdit(panel);
    c.name->setObjectName(QStringLiteral("busName"));
    c.name->setPlaceholderText(QStringLiteral("Name"));
    c.name->setFont(QVFonts::system(13, QFont::DemiBold));
    c.name->setFrame(false);
    c.name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1; }"
                                         "QLineEdit:focus { border-bottom: 1px solid %2; }")
                              .arg(toQColor(QVColor::text).name(), toQColor(QVColor::accent).name()));
    // textEdited reports typing only, so a name set by showCard() is not sent back to the store as
    // a rename.
    connect(c.name, &QLineEdit::textEdited, this,
            [this, bus](const QString& text) { ctx_.patch.renameBus(bus, text.toStdString()); });
    // The store may have put the display name in for an empty field: show it once the typing is done.
    // Through the redraw itself, not the strip: a field losing focus while the strip goes asks for nothing.
    connect(c.name, &QLineEdit::editingFinished, later_, [later = later_] { later->request(); });
    nameRow->addWidget(c.name, 1);
    nameRow->addSpacing(4);
    auto* tone = new QVButton(QStringLiteral("\u266a"), panel);
    tone->setObjectName(QStringLiteral("busTone"));
    tone->setLabelFont(QVFonts::system(14, QFont::Bold));
    tone->setLook({.foreground = toQColor(QVColor::accent), .radius = 4});
    tone->setFixedFrame({24, 22});
    tone->setPressScale(0.9);
    tone->setToolTip(QStringLiteral("Send 1 kHz test tone to this bus"));
    connect(tone, &QAbstractButton::clicked, this, [this, bus] { ctx_.patch.sendBusTestTone(bus); });
    c.tone = tone;
    nameRow->addWidget(tone);
    rows->addLayout(nameRow);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    auto* mute = new QVButton(QStringLiteral("M"), panel);
    mute->setObjectName(QStringLiteral("busMute"));
    mute->setLabelFont(QVFonts::system(11, QFont::Bold));
    mute->setFixedFrame({22, 22});
    mute->setLook(muteLook(false));
    mute->setToolTip(QStringLiteral("Mute bus"));
    // The new state is the opposite of what the store holds at the click. The button keeps no
    // checked state of its own that could drift from it.
    connect(mute, &QAbstractButton::clicked, this,
            [this, bus] { ctx_.patch.setBusMute(bus, !ctx_.document.showOptions().bus(bus).muted); });
    c.mute = mute;
    controls->addWidget(mute);
    c.level = new InstrumentVolumeFader(panel);
    c.level->setObjectName(QStringLiteral("busLevel"));
    // The strip watches the fader's events to learn of the mouse release, which ends a drag and
    // saves it.
    c.level->installEventFilter(this);
    connect(c.level, &InstrumentVolumeFader::valueEdited, this, [this, bus, level = c.level](double v) {
        movedFader_ = level;
        // Each movement reaches the engine; the options are saved once, when the fader is let go.
        ctx_.patch.setBusLevel(bus, float(v), false);
    });
    controls->addWidget(c.level, 1);
    c.readout = ShellStyle::label(QString(), QVFonts::mono(11), toQColor(QVColor::muted), panel);
    c.readout->setObjectName(QStringLiteral("busLevelReadout"));
    c.readout->setFixedWidth(28);
    c.readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls->addWidget(c.readout);
    auto* enable = new BusEnableSwitch(panel);
    enable->setObjectName(QStringLiteral("busEnable"));
    enable->setToolTip(QStringLiteral("Enable bus"));
    // clicked, unlike toggled, is not emitted by setChecked(), so only the operator's flip reaches
    // the store. Its argument is the state after the flip.
    connect(enable, &QAbstractButton::clicked, this, [this, bus](bool on) { ctx_.patch.setBusEnabled(bus, on); });
    c.enable = enable;
    controls->addWidget(enable);
    rows->addLayout(controls);

    c.route = ShellStyle::label(QString(), QVFonts::mono(11), toQColor(QVColor::muted), panel);
    c.route->setObjectName(QStringLiteral("busRoute"));
    rows->addWidget(c.route);
    return c;
}

// Commits the edits when the button is released over the fader that moved; a release with no edit
// before it saves nothing. movedFader_ is cleared before the commit, so a refresh that the commit
// sets off finds the fader free again. The event is passed on, since the fader needs its release
// too.
bool BusMixStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && movedFader_ && watched == movedFader_.data()) {
        movedFader_ = nullptr;
        ctx_.patch.commitBusEdits();
    }
    return QWidget::eventFilter(watched, event);
}

// Writes the store's values into the card without sending any of them back as edits. The casts
// rely on makeCard() having put a QVButton in mute and a BusEnableSwitch in enable.
void BusMixStrip::showCard(Card& c, const AudioBusChannel& bus) {
    const QString name = stripText(bus.name);
    // A focused field is left alone, or a redraw would replace the text under the typist. An equal
    // text is not set again, which would drop the selection and the undo history.
    if (!c.name->hasFocus() && c.name->text() != name) {
        const QSignalBlocker quiet(c.name);
        c.name->setText(name);
        // setText() leaves the cursor at the end; moving it to 0 shows the start of a name too
        // long for the field.
        c.name->setCursorPosition(0);
    }
    static_cast<QVButton*>(c.mute)->setLook(muteLook(bus.muted), QVMotion::micro());
    // The dragged fader keeps the pointer's position, while its readout below still follows the
    // store.
    if (movedFader_.data() != c.level) c.level->setValue(double(bus.volume));
    c.readout->setText(levelReadout(bus.volume));
    static_cast<BusEnableSwitch*>(c.enable)->showOn(bus.enabled);
    c.route->setText(routeSummary(ctx_.document.showOptions().io, bus.id));
}

void BusMixStrip::redraw() {
    const ShowOptions& options = ctx_.document.showOptions();
    std::vector<AudioBusId> order;
    // Ids are taken in stored order and a repeated one is skipped: A, B, A gives A, B. cards_
    // holds one card per id, so a second card for the same id would stand in the column with
    // nothing refreshing it.
    for (const auto& b : options.buses)
        if (std::find(order.begin(), order.end(), b.id) == order.end()) order.push_back(b.id);
    // The comparison includes the order, so moving a bus remakes the cards just as adding or
    // removing one does. A changed name or level does not.
    if (order != order_) {
        // deleteLater() waits for the event loop, so a control whose signal is still being handled
        // is not destroyed under its own handler.
        for (auto& [bus, c] : cards_)
            c.card->deleteLater();
        cards_.clear();
        for (AudioBusId bus : order) {
            Card c = makeCard(bus);
            // The index just before the trailing stretch: with the stretch alone, count() is 1 and
            // the first card goes to 0, the next to 1.
            cardColumn_->insertWidget(cardColumn_->count() - 1, c.card);
            cards_.emplace(bus, c);
        }
        order_ = order;
    }
    for (AudioBusId bus : order_)
        showCard(cards_.at(bus), options.bus(bus));
}

QSize BusMixStrip::sizeHint() const { return {kWidth, 600}; }

void BusMixStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(QVColor::panel));
}

} // namespace qv
