/*
 * Breaks the full text into lines with QTextLayout and hands QLabel the joined result, so text()
 * is the wrapped version while full_ keeps the original. The height and the drawn text both come
 * from linesAt(), which keeps them in agreement. Wrapping is redone when the text changes and at
 * each resize.
 */
#include "shell/theme/LineLimitedLabel.h"

#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

namespace qv {

LineLimitedLabel::LineLimitedLabel(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(maxLines) {
    // With automatic detection, text that looks like markup could be drawn as rich text.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LineLimitedLabel::setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    setToolTip(text);
    wrap();
    updateGeometry();
}

QStringList LineLimitedLabel::linesAt(int width) const {
    QStringList lines;
    if (full_.isEmpty()) return lines;
    // A label narrower than its margins asks for zero or less; one pixel keeps the line width
    // positive.
    width = std::max(width, 1);
    const QFontMetrics metrics(font());
    QTextLayout layout(full_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines_ 2 this holds once one line is stored: the second takes everything from
        // its start on.
        if (lines.size() == maxLines_ - 1) {
            // The last line holds the rest of the text, cut to fit.
            lines << metrics.elidedText(full_.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << full_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
    // An empty text yields no lines but still counts as one, so the label keeps its height.
    const int lines =
        std::max<int>(1, int(linesAt(width - contentsMargins().left() - contentsMargins().right()).size()));
    return lines * QFontMetrics(font()).lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int oneLine = metrics.horizontalAdvance(full_) + 2;
    return {oneLine, heightForWidth(oneLine)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("MIDI LEARN")), metrics.lineSpacing()};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    wrap();
}

void LineLimitedLabel::wrap() {
    const QString shown = linesAt(contentsRect().width()).join(QLatin1Char('\n'));
    // setText() makes QLabel announce new geometry, which can lead to another resize, so an
    // unchanged wrapping is not set again.
    if (shown != text()) setText(shown);
}

} // namespace qv
