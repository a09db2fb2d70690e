#include "shell/theme/ElidedLabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace qv {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setMaxLines(int lines) {
    maxLines_ = std::max(lines, 1);
    elide();
}

int ElidedLabel::linesHeld() const {
    const int room = contentsRect().height() - 2 * margin();
    return std::clamp(room / std::max(QFontMetrics(font()).lineSpacing(), 1), 1, maxLines_);
}

void ElidedLabel::setFullText(const QString& text) {
    // Line breaks would make lines the label has no room for: it wraps where its width ends instead.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (line == full_) return;
    full_ = line;
    setToolTip(full_);
    updateGeometry();
    elide();
}

int ElidedLabel::textWidth(const QString& text) const {
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    const int frame = 2 * margin() + m.left() + m.right();
    return {textWidth(full_) + frame, QFontMetrics(font()).height() + 2 * margin() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize whole = sizeHint();
    const int frame = whole.width() - textWidth(full_);
    // The mark and about three characters before it.
    const int least = textWidth(QStringLiteral("…")) + 3 * QFontMetrics(font()).averageCharWidth();
    return {std::min(whole.width(), least + frame), whole.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    // A new height may hold another line.
    QLabel::resizeEvent(e);
    elide();
}

void ElidedLabel::mousePressEvent(QMouseEvent* e) {
    if (isElided() && e->button() == Qt::LeftButton) return e->accept();
    QLabel::mousePressEvent(e);
}

void ElidedLabel::mouseReleaseEvent(QMouseEvent* e) {
    // The hover tooltip waits; a status the operator must read is shown whole on a click (at its release:
    // a tooltip goes at the next press or release).
    if (isElided() && e->button() == Qt::LeftButton) {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), full_, this);
        return e->accept();
    }
    QLabel::mouseReleaseEvent(e);
}

void ElidedLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

QString ElidedLabel::fitted(int room, int lines, bool& cut) const {
    const QFontMetricsF metrics(font());
    cut = false;
    if (textWidth(full_) <= room) return full_;
    if (lines == 1) {
        const QString shown = metrics.elidedText(full_, Qt::ElideRight, room);
        cut = shown != full_;
        return shown;
    }
    QTextLayout layout(full_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList wrapped;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(room, 1));
        if (int(wrapped.size()) == lines - 1) {
            // The last line the height holds takes the rest of the text, cut to fit.
            const QString rest = full_.mid(line.textStart()).trimmed();
            wrapped << metrics.elidedText(rest, Qt::ElideRight, room);
            cut = wrapped.back() != rest;
            break;
        }
        wrapped << full_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return wrapped.join(QLatin1Char('\n'));
}

int ElidedLabel::widthForLines(int lines) const {
    const int frame = sizeHint().width() - textWidth(full_);
    lines = std::max(lines, 1);
    // The narrowest room that holds the whole text on `lines` lines, found by halving: the text's own width
    // always does, a `lines`-th of it never does better.
    int low = textWidth(full_) / lines, high = textWidth(full_);
    while (low < high) {
        const int mid = (low + high) / 2;
        bool cut = false;
        fitted(mid, lines, cut);
        if (cut)
            low = mid + 1;
        else
            high = mid;
    }
    return high + frame;
}

void ElidedLabel::elide() {
    bool cut = false;
    const QString shown = fitted(contentsRect().width() - 2 * margin(), linesHeld(), cut);
    elided_ = cut;
    if (shown != text()) QLabel::setText(shown);
    setCursor(elided_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace qv
