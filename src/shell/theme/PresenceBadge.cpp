/*
 * Paints the capsule and its text itself instead of leaving them to QLabel, so that the fade and
 * scale of its MotionPresence cover both together.
 */
#include "shell/theme/PresenceBadge.h"

#include <QPainter>

#include "shell/theme/MotionValue.h"
#include "shell/theme/RoundedPanel.h"

namespace qv {

PresenceBadge::PresenceBadge(const QString& text, const QColor& fill, const QColor& ink, const MotionCurve& curve,
                             QWidget* parent)
    : QLabel(text, parent), fill_(fill) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ink);
    setPalette(pal);
    presence_ = new MotionPresence(this, curve);
}

void PresenceBadge::setPresent(bool present) { presence_->setPresent(present); }

void PresenceBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Has to precede the drawing, since opacity and transform affect just what is painted after
    // them.
    presence_->apply(p);
    const QRectF r = rect();
    // Half the height as radius makes the ends round: 20 high gives 10.
    paintRoundedPanel(p, r, fill_, std::nullopt, r.height() / 2);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter, text());
}

} // namespace qv
