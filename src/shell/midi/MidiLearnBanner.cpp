#include "shell/midi/MidiLearnBanner.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RoundedPanel.h"
#include "store/playback/Playback.h"

namespace qv {

namespace {

/// The rounded warn-coloured strip; its shadow is a graphics effect.
class BannerStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintRoundedPanel(p, QRectF(rect()), QVChrome::warn, std::nullopt, 10);
    }
};

/// Laid over the place of the strip that Cancel just closed, for a double click's time: the rest of the
/// click that closed it (a second press) lands here, never on what the strip covered. It draws nothing.
class ClickGuard : public QWidget {
public:
    explicit ClickGuard(QWidget* parent) : QWidget(parent) {
        setObjectName("MidiLearnBanner.clickGuard");
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
        hide();
    }
    void cover(const QRect& area) {
        setGeometry(area);
        show();
        raise();
        timer_.start(QApplication::doubleClickInterval());
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

private:
    QTimer timer_;
};

} // namespace

MidiLearnBanner::MidiLearnBanner(Playback& playback, QWidget* parent) : QWidget(parent), playback_(playback) {
    setObjectName("MidiLearnBanner");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The strip slides in from above its own top edge, so the banner clips what is not in yet.
    slide_ = new QWidget(this);
    auto* outer = new QHBoxLayout(slide_);
    // 16 at the sides and 8 above; 8 below too, where the strip's shadow falls.
    outer->setContentsMargins(16, 8, 16, 8);
    card_ = new BannerStrip(slide_);
    outer->addWidget(card_);
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setColor(withAlpha(QVChrome::warn, 0.45));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 3);
    card_->setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    symbol_ = new QLabel(card_);
    symbol_->setPixmap(ShellIcons::pixmap("pianokeys", Qt::black, 13, QFont::Bold, devicePixelRatioF()));
    text_ = new LineLimitedLabel(2, card_);
    text_->setFont(QVFonts::system(12, QFont::DemiBold));
    text_->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    cancel_ = new QVButton(QStringLiteral("Cancel"), card_);
    cancel_->setObjectName("MidiLearnBanner.cancel");
    cancel_->setLabelFont(QVFonts::system(11, QFont::Bold));
    cancel_->setLook({Qt::black, withAlpha(Qt::black, 0.10), withAlpha(Qt::black, 0.35), 6, 1});
    cancel_->setPadding({10, 3, 10, 3});
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (QWidget* ground = parentWidget()) {
            if (!guard_) guard_ = new ClickGuard(ground);
            static_cast<ClickGuard*>(guard_.data())->cover(geometry());
        }
        playback_.midiLearn().clearMidiLearn();
    });

    presence_ = new MotionValue(0, this, [this] { place(); });
    connect(presence_, &MotionValue::arrived, this, [this] {
        if (fade_) {
            slide_->setGraphicsEffect(nullptr); // deletes the effect
            fade_ = nullptr;
        }
        if (presence_->value() <= 0) hide();
    });
    connect(&playback_.midiLearn(), &MidiLearn::midiLearnBannerChanged, this, &MidiLearnBanner::follow);
    raise();
    hide();
    follow();
}

double MidiLearnBanner::opacity() const { return fade_ ? fade_->opacity() : 1.0; }

int MidiLearnBanner::fullHeight() const { return full_; }

void MidiLearnBanner::measure() {
    // The text's lines depend on the width the row leaves it: the layouts are asked again, not their
    // answers from before the text or the width changed.
    card_->layout()->invalidate();
    slide_->layout()->invalidate();
    card_->updateGeometry();
    QLayout* layout = slide_->layout();
    const int w = std::max(width(), 1);
    full_ = layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
}

QSize MidiLearnBanner::sizeHint() const {
    return {slide_->layout()->sizeHint().width(), int(std::lround(presence_->value() * fullHeight()))};
}

QSize MidiLearnBanner::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MidiLearnBanner::follow() {
    const auto& text = playback_.midiLearn().midiLearnBanner();
    // The leaving text stays until the banner is out.
    if (text) text_->setFullText(QString::fromStdString(*text));
    if (text && guard_) guard_->hide(); // a banner back at once takes its clicks itself
    measure();
    const double target = text ? 1 : 0;
    if (presence_->target() == target && (target == 0 || !isHidden())) {
        place();
        return;
    }
    if (text) show();
    const bool animate = QVMotion::animationsEnabled() && window()->isVisible();
    if (animate && !fade_) {
        fade_ = new QGraphicsOpacityEffect(slide_);
        slide_->setGraphicsEffect(fade_);
    }
    if (animate)
        presence_->animateTo(target, QVMotion::micro());
    else
        presence_->jumpTo(target);
    place();
}

void MidiLearnBanner::resizeEvent(QResizeEvent* event) {
    if (event->size().width() != event->oldSize().width()) measure();
    place();
}

void MidiLearnBanner::place() {
    const double share = presence_->value();
    const int full = fullHeight();
    const int shown = int(std::lround(share * full));
    if (height() != shown) setFixedHeight(shown);
    slide_->setGeometry(0, shown - full, width(), full);
    slide_->layout()->activate();
    card_->layout()->activate();
    if (fade_) fade_->setOpacity(share);
    updateGeometry();
}

} // namespace qv
