/*
 * Builds small widgets whose colours come from palettes, with a style sheet added for labels. Each
 * is created under the parent passed in, which then owns it; without a parent, ownership stays
 * with the caller.
 */
#include "library/views/LibraryViewKit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"

namespace qv::libraryviews {

QVBoxLayout* windowColumn(QWidget* window) {
    // Without auto fill, a child widget leaves its background to its parent and the Window colour
    // set below would not show.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kWindowBg);
    pal.setColor(QPalette::WindowText, toQColor(QVColor::text));
    window->setPalette(pal);
    // Constructing the layout on the window installs it, so the window must not have a layout yet.
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // The application's style sheet colours labels; a colour of its own wins only this way.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

QWidget* band(const QColor& color, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    return w;
}

QWidget* divider(QWidget* parent) {
    QWidget* line = band(kDivider, parent);
    line->setFixedHeight(1);
    return line;
}

QPushButton* symbolButton(const QString& text, const char* symbol, QWidget* parent) {
    auto* b = new QPushButton(ShellIcons::icon(symbol, toQColor(QVColor::text), 14), text, parent);
    // Matches the size the icon is made at, so that the style's default does not apply.
    b->setIconSize(QSize(14, 14));
    return b;
}

} // namespace qv::libraryviews
