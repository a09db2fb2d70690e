/*
 * Builds the header rows of sheets and rails from plain descriptions, and the thin line that goes
 * with them. Both headers start from the same row helper, put their titles or caption at the left
 * and push the trailing widgets to the right end. They return the row with its title label, so the
 * caller can go on changing either.
 */
#include "shell/theme/HeaderRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"

namespace qv {

namespace {

// With a band the layout is installed on that widget; without one it has no parent yet, and the
// caller must add it to a layout of its own.
QHBoxLayout* rowIn(QWidget* band, const QMargins& margins, int spacing) {
    auto* row = band ? new QHBoxLayout(band) : new QHBoxLayout;
    row->setContentsMargins(margins);
    // A negative spacing keeps the style's default.
    if (spacing >= 0) row->setSpacing(spacing);
    return row;
}

void addAll(QHBoxLayout* row, const std::vector<QWidget*>& widgets, Qt::Alignment alignment = {}) {
    for (QWidget* w : widgets)
        row->addWidget(w, 0, alignment);
}

} // namespace

HeaderRow sheetHeader(const SheetHeader& header, QWidget* parent, QWidget* band) {
    QHBoxLayout* row = rowIn(band, header.margins, header.spacing);
    if (header.icon) row->addWidget(header.icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(header.titleSpacing);
    QLabel* title = ShellStyle::label(header.title, header.titleFont, header.titleColor, parent);
    titles->addWidget(title);
    if (header.subtitle) titles->addWidget(header.subtitle);
    // Either the titles or an empty stretch takes the spare width, so the trailing widgets end up
    // at the right in both cases.
    if (header.titlesTakeRoom) {
        row->addLayout(titles, 1);
    } else {
        row->addLayout(titles);
        row->addStretch(1);
    }
    addAll(row, header.trailing, Qt::AlignVCenter);
    return {row, title};
}

QLabel* railCaption(const QString& text, double tracking, QWidget* parent) {
    return ShellStyle::label(text, QVFonts::tracked(QVFonts::system(9, QFont::Bold), tracking), QVChrome::muted,
                             parent);
}

HeaderRow railHeader(const RailHeader& header, QWidget* parent, QWidget* band) {
    QHBoxLayout* row = rowIn(band, header.margins, header.spacing);
    QLabel* caption = railCaption(header.caption, header.tracking, parent);
    row->addWidget(caption);
    addAll(row, header.beside);
    row->addStretch(1);
    addAll(row, header.trailing);
    return {row, caption};
}

QWidget* headerRule(const QColor& color, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the colour's alpha, which the default name format would drop.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(color.name(QColor::HexArgb)));
    return line;
}

} // namespace qv
