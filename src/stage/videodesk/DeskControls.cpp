/*
 * Builds and paints the desk's controls. The button is a themed QVButton set up once, while the
 * panel and the switch draw themselves from the palette, the switch reading its checked state at
 * each paint.
 */
#include "stage/videodesk/DeskControls.h"

#include <QPainter>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"

namespace qv::desk {

// The parent owns the button; the caller connects its clicks.
QVButton* button(const QString& text, bool prominent, QWidget* parent) {
    auto* b = new QVButton(text, parent);
    b->setLabelFont(QVFonts::system(14, QFont::Medium));
    b->setPadding(QMargins(14, 7, 14, 7));
    b->setPressScale(0.96);
    b->setCursor(Qt::PointingHandCursor);
    QVButton::Look look;
    look.foreground = prominent ? QColor(Qt::black) : QVChrome::text;
    look.background = prominent ? QVChrome::accent : QVChrome::elevated;
    look.border = prominent ? QVChrome::accent : QVChrome::border;
    look.radius = 7;
    b->setLook(look);
    return b;
}

Panel::Panel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground, false); }

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is the desk's panel constant, not the class Panel.
    paintRoundedPanel(p, QRectF(rect()), panel, std::nullopt, 10);
}

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The Tab key reaches the switch, but a mouse click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 so the outline is not cut off at the widget's edge.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(QPen(isChecked() ? QVChrome::accent : QVChrome::border, 1));
    p.setBrush(isChecked() ? QVChrome::accent : QVChrome::elevated);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    // At 40 by 24 the track spans x 1 to 39 and the knob is 18 wide: it sits at 3 when off and 19
    // when on, 2 inside the track.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace qv::desk
