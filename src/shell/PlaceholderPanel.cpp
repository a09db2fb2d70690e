/*
 * Paints a dashed, rounded frame around a centred title and description, laid out afresh from the
 * stored strings and the current size at each repaint.
 */
#include "shell/PlaceholderPanel.h"

#include <QPainter>
#include <QPainterPath>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

PlaceholderPanel::PlaceholderPanel(QString title, QString description, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), description_(std::move(description)) {
    setAccessibleName(title_);
}

void PlaceholderPanel::setText(QString title, QString description) {
    title_ = std::move(title);
    description_ = std::move(description);
    // The accessible name does not follow title_ by itself, so it is set again here.
    setAccessibleName(title_);
    update();
}

void PlaceholderPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
    QPainterPath frame;
    frame.addRoundedRect(r, 10, 10);
    p.fillPath(frame, withAlpha(QVChrome::panel, 0.6));
    QPen dash(withAlpha(QVChrome::border, 0.9), 1, Qt::DashLine);
    p.strokePath(frame, dash);
    const QRectF text = r.adjusted(12, 8, -12, -8);
    p.setPen(QVChrome::muted);
    p.setFont(QVFonts::system(13, QFont::DemiBold));
    // The inset takes 12 off the height, so a widget under 72 high gets one line: the hinted 60
    // leaves 48.
    const bool oneLine = r.height() < 60;
    if (oneLine) {
        p.drawText(text, Qt::AlignCenter, title_ + QStringLiteral(" — ") + description_);
        return;
    }
    // The title ends at the middle and the description starts 4 below it: for a text height of 72,
    // at 36 and 40.
    p.drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignHCenter | Qt::AlignBottom, title_);
    p.setFont(QVFonts::system(11));
    p.setPen(withAlpha(QVChrome::muted, 0.8));
    p.drawText(text.adjusted(0, text.height() / 2 + 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               description_);
}

} // namespace qv
