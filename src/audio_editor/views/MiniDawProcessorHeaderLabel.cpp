/*
 * Draws two passive pieces of the editor's chrome: the label row over the processor strip and the
 * caption cell beside the ruler. The label row stores no copy of what it shows: each paint reads
 * the expanded flag and the selected track from the editor state, and the state's change signal
 * merely schedules a paint. Its texts run from left to right behind a moving x, while the word at
 * the right edge is measured first so that its room is kept free. The caption cell depends on no
 * state at all.
 */
#include "audio_editor/views/MiniDawProcessorHeaderLabel.h"

#include "audio_editor/MiniDawEditorState.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace qv::audioeditor {

namespace {
constexpr double kPadX = 14, kPadY = 6, kSpacing = 8, kChevronBox = 12;
} // namespace

MiniDawProcessorHeaderLabel::MiniDawProcessorHeaderLabel(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&state_, &MiniDawEditorState::changed, this, qOverload<>(&QWidget::update));
}

// Searches by id on each call. A selected id that matches no track gives an empty name, just as no
// selection does, and the paint then leaves the name out.
QString MiniDawProcessorHeaderLabel::channelName() const {
    if (!state_.selectedTrackId) return {};
    for (const auto& track : state_.session().tracks)
        if (track.id == *state_.selectedTrackId) return QString::fromStdString(track.name);
    return {};
}

QSize MiniDawProcessorHeaderLabel::sizeHint() const {
    const double text = QFontMetricsF(QVFonts::system(11, QFont::Bold)).height();
    // The taller of text line and chevron box sets the height: a line of 14.2 gives ceil(14.2 +
    // 12) = 27.
    return {320, int(std::ceil(std::max(text, kChevronBox) + 2 * kPadY))};
}

void MiniDawProcessorHeaderLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor muted = toQColor(QVColor::muted);
    const bool open = state_.processorExpanded;
    const QRectF inner = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    double x = inner.left();
    ShellIcons::paint(p, QRectF(x, inner.top(), kChevronBox, inner.height()), open ? "chevron.down" : "chevron.right",
                      muted, 10, QFont::Bold);
    x += kChevronBox + kSpacing;

    // Draws at the shared x, then moves x past what was really shown, so an elided text pushes the
    // next one less far. A negative maxWidth counts as 0.
    const auto drawText = [&](const QString& text, const QFont& font, const QColor& color, double maxWidth) {
        p.setFont(font);
        p.setPen(color);
        const QFontMetricsF fm(font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, std::max(0.0, maxWidth));
        const double w = fm.horizontalAdvance(shown);
        p.drawText(QRectF(x, inner.top(), w + 1, inner.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        x += w + kSpacing;
    };
    const QFont showFont = QVFonts::system(10, QFont::DemiBold);
    const QString showText = open ? QStringLiteral("Hide") : QStringLiteral("Show");
    const double showWidth = QFontMetricsF(showFont).horizontalAdvance(showText);
    drawText(QStringLiteral("Processor"), QVFonts::system(11, QFont::Bold), toQColor(QVColor::text),
             inner.right() - x - showWidth - kSpacing);
    // x now stands behind "Processor", so the same formula yields only the room left over.
    if (const QString name = channelName(); !name.isEmpty()) {
        drawText(QStringLiteral("· ") + name, QVFonts::system(11, QFont::Medium), muted,
                 inner.right() - x - showWidth - kSpacing);
    }
    p.setFont(showFont);
    p.setPen(muted);
    p.drawText(QRectF(inner.right() - showWidth - 1, inner.top(), showWidth + 1, inner.height()),
               Qt::AlignVCenter | Qt::AlignRight, showText);
}

MiniDawChannelRulerHeader::MiniDawChannelRulerHeader(QWidget* parent) : QWidget(parent) {}

QSize MiniDawChannelRulerHeader::sizeHint() const { return {196, 28}; }

void MiniDawChannelRulerHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(QVColor::panel));
    p.fillRect(rect(), withAlpha(toQColor(QVColor::panelElevated), 0.75));
    const QRectF inner = QRectF(rect()).adjusted(8, 0, -8, 0);
    const QColor muted = toQColor(QVColor::muted);
    p.setFont(QVFonts::system(9, QFont::Bold));
    p.setPen(muted);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("CHANNEL"));
    p.setFont(QVFonts::system(8));
    p.setPen(withAlpha(muted, 0.7));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("focus · I/O"));
}

} // namespace qv::audioeditor
