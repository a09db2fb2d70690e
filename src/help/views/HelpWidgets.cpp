/*
 * Draws the boxes and tags and sets up the labels that the help blocks are assembled from.
 * HelpFrame and HelpTag paint from the values they store; a striped frame also reads its layout's
 * geometry at each paint, so the stripes follow the rows when they move.
 */
#include "help/views/HelpWidgets.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "help/views/HelpPalette.h"
#include "shell/theme/RoundedPanel.h"

namespace qv::help {

HelpFrame::HelpFrame(QColor fill, QColor outline, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline), radius_(radius) {}

void HelpFrame::setStriped(bool striped, bool headerRow) {
    striped_ = striped;
    headerRow_ = headerRow;
    update();
}

void HelpFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the whole 1-wide outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    p.save();
    // The clip rounds the corners of fill and stripes. It is dropped before the outline is drawn,
    // since it would cut off the outline's outer half.
    p.setClipPath(shape);
    if (fill_.isValid()) p.fillRect(rect(), fill_);
    if (striped_ && layout()) {
        int row = 0;
        for (int i = 0; i < layout()->count(); ++i) {
            QWidget* w = layout()->itemAt(i)->widget();
            // Spacers and nested layouts get no stripe and do not advance the row count.
            if (!w) continue;
            QColor c;
            if (headerRow_ && i == 0)
                c = palette::tableHeaderFill;
            else
                c = (row++ % 2 == 0) ? palette::rowEven : palette::rowOdd;
            p.fillRect(QRect(0, w->geometry().top(), width(), w->geometry().height()), c);
        }
    }
    p.restore();
    if (outline_.isValid()) {
        p.setPen(QPen(outline_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
}

HelpTag::HelpTag(QString text, Look look, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HelpTag::sizeHint() const {
    // A default QSize counts as empty, so such a tag is measured: a text of 20 with padX 8 is 36
    // wide.
    if (!look_.fixed.isEmpty()) return look_.fixed;
    const QFontMetrics fm(look_.font);
    return {fm.horizontalAdvance(text_) + 2 * look_.padX, fm.height() + 2 * look_.padY};
}

void HelpTag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without an outline the tag keeps the outlined one's size.
    paintRoundedPanel(p, QRectF(rect()), look_.fill, look_.outline.isValid() ? look_.outline : QColor(Qt::transparent),
                      look_.radius);
    p.setFont(look_.font);
    p.setPen(look_.text);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so a string that looks like markup is never interpreted as such.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The application's style sheet colours every label; a sheet of the label's own overrides it.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

void shareWidth(QWidget* w) {
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    // A new policy starts without this flag, and a wrapped label would lose its height for the
    // width. It is copied from the old policy, so word wrap has to be set before this call.
    policy.setHeightForWidth(w->sizePolicy().hasHeightForWidth());
    w->setSizePolicy(policy);
}

} // namespace qv::help
