/*
 * Draws a button entirely in paintEvent() from a Look plus an optional symbol and text. Two
 * animations feed the painting: the press scale runs through a Qt property, and a change of look
 * runs lookMotion_ from 0 to 1 while shownLook() blends fromLook_ into look_. sizeHint() and
 * paintEvent() both measure with contentSize(), so the space asked for matches what is drawn.
 */
#include "shell/theme/QVButton.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/KeptPaint.h"
#include "shell/theme/KeptText.h"
#include "shell/theme/QVMotion.h"

namespace qv {

QVButton::QVButton(QWidget* parent) : QAbstractButton(parent), font_(QVFonts::system(12)) {
    look_.foreground = QVChrome::text;
    // By default neither a click nor Tab gives the button focus; the focus ring and the Return key
    // come into play once a policy that allows Tab is set.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, [this] {
        // The property named here reads and writes scale_, the scale drawn now, while pressScale_
        // is the fixed target for a held button.
        if (pressScale_ != 1.0) QVMotion::animateProperty(this, "pressScale", pressScale_, QVMotion::press());
    });
    connect(this, &QAbstractButton::released, this, [this] {
        if (pressScale_ != 1.0) QVMotion::animateProperty(this, "pressScale", 1.0, QVMotion::press());
    });
}

QVButton::QVButton(const QString& text, QWidget* parent) : QVButton(parent) { setText(text); }

void QVButton::setSymbol(std::string symbol, double size, QFont::Weight weight) {
    symbol_ = std::move(symbol);
    symbolSize_ = size;
    symbolWeight_ = weight;
    updateGeometry();
    update();
}

void QVButton::setLabelFont(const QFont& font) {
    font_ = font;
    updateGeometry();
    update();
}

void QVButton::setLook(const Look& look) {
    look_ = look;
    // Ends a running blend: at 1 shownLook() returns look_ without mixing in fromLook_.
    if (lookMotion_) lookMotion_->jumpTo(1);
    update();
}

void QVButton::setForeground(const QColor& color) {
    // Returning early also keeps a running blend alive, which setLook() would end.
    if (look_.foreground == color) return;
    Look look = look_;
    look.foreground = color;
    setLook(look);
}

void QVButton::setLook(const Look& look, const MotionCurve& curve) {
    if (look.foreground == look_.foreground && look.background == look_.background && look.border == look_.border &&
        look.radius == look_.radius)
        return;
    if (!lookMotion_) lookMotion_ = new MotionValue(1, this, [this] { update(); });
    // Must be read before look_ is replaced: a change that arrives mid-blend then starts from the
    // mixed colours on screen, whereas afterwards a button at rest would blend the new look with
    // itself.
    fromLook_ = shownLook();
    look_ = look;
    // Rewinding comes first because animateTo(1) does nothing on a value already resting at 1.
    lookMotion_->jumpTo(0);
    lookMotion_->animateTo(1, isVisible() ? curve : MotionCurve{});
}

QVButton::Look QVButton::shownLook() const {
    const Look& to = activeLook();
    // The blend belongs to look_ alone. While the on look is active the addresses differ, and it
    // is returned unmixed.
    if (!lookMotion_ || lookMotion_->value() >= 1 || &to != &look_) return to;
    const double t = lookMotion_->value();
    // A radius going from 6 to 10 is 7 at t = 0.25.
    return {mixColors(fromLook_.foreground, to.foreground, t), mixColors(fromLook_.background, to.background, t),
            mixColors(fromLook_.border, to.border, t), fromLook_.radius + (to.radius - fromLook_.radius) * t,
            fromLook_.borderWidth + (to.borderWidth - fromLook_.borderWidth) * t};
}

void QVButton::setOnLook(const Look& look) {
    onLook_ = look;
    hasOnLook_ = true;
    update();
}

void QVButton::setPadding(const QMargins& padding) {
    padding_ = padding;
    updateGeometry();
}

void QVButton::setSpacing(double spacing) {
    spacing_ = spacing;
    updateGeometry();
}

void QVButton::setSymbolTrailing(bool trailing) {
    symbolTrailing_ = trailing;
    update();
}

void QVButton::setFixedFrame(QSize frame) {
    frame_ = frame;
    updateGeometry();
}

void QVButton::setCurrentScale(double s) {
    scale_ = s;
    update();
}

const QVButton::Look& QVButton::activeLook() const { return hasOnLook_ && isChecked() ? onLook_ : look_; }

QSizeF QVButton::contentSize() const {
    const bool hasSymbol = !symbol_.empty();
    const bool hasText = !text().isEmpty();
    double w = 0, h = 0;
    if (hasSymbol) {
        w += symbolSize_;
        h = symbolSize_;
    }
    if (hasText) {
        const QSizeF label = labelSize();
        // Spacing counts just between symbol and text: a symbol of 12, spacing 6 and a label 40
        // wide make 58.
        w += label.width() + (hasSymbol ? spacing_ : 0);
        h = qMax(h, label.height());
    }
    return {w, h};
}

QSizeF QVButton::labelSize() const {
    // measured_ covers the first call, when an empty text and a default font could match the
    // unfilled cache.
    if (!measured_ || measuredText_ != text() || measuredFont_ != font_) {
        const QFontMetricsF fm(font_);
        measuredText_ = text();
        measuredFont_ = font_;
        measuredSize_ = QSizeF(fm.horizontalAdvance(measuredText_), fm.height());
        measured_ = true;
    }
    return measuredSize_;
}

QSize QVButton::sizeHint() const {
    const QSizeF c = contentSize();
    // Rounded up so that a label 40.2 wide gets 41 and is not cut short. A fixed side below
    // replaces content and padding together.
    QSize s(qCeil(c.width()) + padding_.left() + padding_.right(),
            qCeil(c.height()) + padding_.top() + padding_.bottom());
    if (frame_.width() > 0) s.setWidth(frame_.width());
    if (frame_.height() > 0) s.setHeight(frame_.height());
    return s;
}

void QVButton::focusInEvent(QFocusEvent* e) {
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void QVButton::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
}

void QVButton::keyPressEvent(QKeyEvent* e) {
    // Enter on the number pad carries KeypadModifier, which is masked out so that it counts as a
    // plain key; Ctrl+Return and the like go on to the base class.
    if (keyboardFocus_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void QVButton::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void QVButton::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void QVButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look lk = shownLook();
    // The outline is centred on the edge of the shape, so the shape sits half its width inside.
    const double inset = lk.border.alpha() > 0 ? lk.borderWidth / 2 : 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Taken from the inset rectangle: a capsule button 25 high without an outline has r 24 high
    // and a radius of 12.
    const double radius = lk.radius < 0 ? r.height() / 2 : lk.radius;
    if (lk.background.alpha() > 0 || lk.border.alpha() > 0) {
        // Holds each value the drawing below depends on; anything added to that drawing belongs
        // here too. The key is passed on as raw bytes, and since its fields are all 8 bytes wide
        // there is no padding whose undefined content could differ between equal looks.
        struct Key {
            double x, y, w, h, radius, borderWidth;
            quint64 background, border;
        } const key{r.x(), r.y(), r.width(), r.height(), radius, lk.borderWidth, lk.background.rgba64(),
                    lk.border.rgba64()};
        drawKept(p, QRectF(rect()), QByteArrayView(reinterpret_cast<const char*>(&key), sizeof key), [&](QPainter& q) {
            QPainterPath shape;
            shape.addRoundedRect(r, radius, radius);
            if (lk.background.alpha() > 0) q.fillPath(shape, lk.background);
            if (lk.border.alpha() > 0) q.strokePath(shape, QPen(lk.border, lk.borderWidth));
        });
    }
    if (keyboardFocus_ && hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.strokePath(ring, QPen(withAlpha(QVChrome::accent, 0.9), 1.5));
    }
    // The tint is for buttons without a fill of their own, and is painted outside the kept drawing
    // because hover is not part of its key.
    if (hover_ && isEnabled() && lk.background.alpha() == 0) {
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        p.fillPath(shape, QColor(255, 255, 255, 14));
    }
    // Set after the background, ring and tint are painted, so a press shrinks just the symbol and
    // text.
    if (scale_ != 1.0) {
        p.translate(rect().center());
        p.scale(scale_, scale_);
        p.translate(-rect().center());
    }
    QColor fg = lk.foreground;
    if (!isEnabled()) fg = withAlpha(fg, 0.4);
    const QSizeF c = contentSize();
    // x is where the next piece is drawn, and each piece moves it on. In a button 100 wide with
    // content of 58 it starts at 21; a leading symbol of 12 with spacing 6 puts the text at 39.
    // Padding enlarges the size hint but does not shift the content.
    double x = (width() - c.width()) / 2;
    const double cy = height() / 2.0;
    const auto drawSymbol = [&] {
        ShellIcons::paint(p, QRectF(x, cy - symbolSize_ / 2, symbolSize_, symbolSize_), symbol_, fg, symbolSize_,
                          symbolWeight_);
        x += symbolSize_ + spacing_;
    };
    if (!symbol_.empty() && !symbolTrailing_) drawSymbol();
    if (!text().isEmpty()) {
        p.setFont(font_);
        p.setPen(fg);
        const double tw = labelSize().width();
        // A large label (a clock readout) is put back as it was drawn while nothing under it changed.
        drawKeptText(p, QRectF(x, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, font_, fg, text());
        x += tw + spacing_;
    }
    if (!symbol_.empty() && symbolTrailing_) drawSymbol();
}

} // namespace qv
