/*
 * Gives the standard widgets one dark look through three layers: a proxy style over Fusion that
 * draws item texts through drawKeptText(), a palette, and a style sheet. applyToApplication() sets
 * all three and the font; applyTo() sets just the palette and the sheet, which the window's
 * children inherit. Two helpers serve views that draw for themselves: fillUncovered() paints a
 * background around opaque children, and label() makes a label whose colour holds against the
 * sheet.
 */
#include "shell/theme/ShellStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleFactory>
#include <QWidget>

#include "shell/theme/KeptText.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

namespace {

// Fusion, with the texts of labels and standard controls put back where they were drawn before over the
// same pixels: a window repaints most of its labels unchanged on every frame.
class KeptTextStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Picks the ink as the base style would, then draws through drawKeptText(). A disabled
    // control's paler text comes from the palette's current colour group, so `enabled` matters
    // just to the base call.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override {
        const QBrush ink = textRole == QPalette::NoRole ? painter->pen().brush() : pal.brush(textRole);
        // drawKeptText() takes a plain colour, so a gradient or textured ink would be flattened by
        // ink.color(); those go to the base style, as do empty texts.
        if (text.isEmpty() || ink.style() != Qt::SolidPattern)
            return QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
        // The caller may go on drawing with its own pen after the text, so the pen is put back.
        const QPen saved = painter->pen();
        drawKeptText(*painter, QRectF(rect), flags, painter->font(), ink.color(), text);
        painter->setPen(saved);
    }
};

} // namespace

QPalette ShellStyle::palette() {
    QPalette p;
    const QColor disabledText = withAlpha(QVChrome::muted, 0.6);
    p.setColor(QPalette::Window, QVChrome::bg);
    p.setColor(QPalette::WindowText, QVChrome::text);
    p.setColor(QPalette::Base, QVChrome::panel);
    p.setColor(QPalette::AlternateBase, QVChrome::rail);
    p.setColor(QPalette::Text, QVChrome::text);
    p.setColor(QPalette::PlaceholderText, QVChrome::muted);
    p.setColor(QPalette::Button, QVChrome::elevated);
    p.setColor(QPalette::ButtonText, QVChrome::text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QVChrome::accent);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QVChrome::elevated);
    p.setColor(QPalette::ToolTipText, QVChrome::text);
    p.setColor(QPalette::Link, QVChrome::accent);
    p.setColor(QPalette::Light, QVChrome::border);
    p.setColor(QPalette::Midlight, QVChrome::elevated);
    p.setColor(QPalette::Mid, QVChrome::border);
    p.setColor(QPalette::Dark, QVChrome::rail);
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group writes the colour for all groups, disabled included. These three
    // must therefore come after the plain calls above, which would otherwise overwrite the paler
    // text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

QString ShellStyle::styleSheet() {
    // HexArgb keeps the alpha: the selection ground of the item views is the accent at a quarter
    // opacity, and plain name() would make it solid.
    const auto c = [](const QColor& color) { return color.name(QColor::HexArgb); };
    // The first arg() call fills %1 to %8 in one pass; the second fills the lowest marker left,
    // %9. A new colour needs its marker and its place in the argument order changed together.
    return QStringLiteral(R"(
QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }
QMenu::item { padding: 4px 22px 4px 22px; }
QMenu::item:selected { background: %4; color: #000000; }
QMenu::item:disabled { color: %5; }
QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }
QToolTip { background: %1; color: %2; border: 1px solid %3; padding: 3px 6px; }
QLineEdit { background: %6; color: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 6px;
            selection-background-color: %4; selection-color: #000000; }
QLineEdit:focus { border-color: %4; }
QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 12px; }
QPushButton:hover { border-color: %5; }
QPushButton:pressed { background: %3; }
QPushButton:default { border-color: %4; }
QPushButton:disabled { color: %5; background: %6; }
QListView, QTreeView, QTableView { background: %6; color: %2; border: none; outline: none;
            selection-background-color: %7; selection-color: %2; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %3; border-radius: 4px; min-height: 24px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: %3; border-radius: 4px; min-width: 24px; margin: 2px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QDialog { background: %8; color: %2; }
QMainWindow { background: %9; }
QLabel { color: %2; background: transparent; }
QCheckBox { color: %2; }
)")
        .arg(c(QVChrome::elevated), c(QVChrome::text), c(QVChrome::border), c(QVChrome::accent), c(QVChrome::muted),
             c(QVChrome::panel), c(withAlpha(QVChrome::accent, 0.25)), c(QVChrome::panel))
        .arg(c(QVChrome::bg));
}

void ShellStyle::applyToApplication(QApplication& app) {
    // The application takes ownership of the proxy, and the proxy of Fusion. If Fusion can't be
    // created, the current style stays and the palette and sheet still apply.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new KeptTextStyle(fusion));
    // Widgets without a font of their own draw in the program's face, not the desktop's.
    app.setFont(QVFonts::applicationFont(app.font()));
    app.setPalette(palette());
    app.setStyleSheet(styleSheet());
}

void ShellStyle::applyTo(QWidget* window) {
    window->setPalette(palette());
    window->setStyleSheet(styleSheet());
}

namespace {

// Cuts out of `region` the children that cover their whole rectangle, going `depth` levels down.
// `offset` is the parent's top left in the region's coordinates: a child at (10, 20) holding a
// grandchild at (5, 5) puts the latter at (15, 25). There is no need to look inside a child
// already cut out.
void subtractOpaque(const QWidget& parent, QPoint offset, int depth, QRegion& region) {
    for (QObject* o : parent.children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // A child that is a window of its own has its geometry in screen coordinates and covers
        // nothing here.
        if (!child || !child->isVisible() || child->isWindow()) continue;
        const QRect r = child->geometry().translated(offset);
        if (child->testAttribute(Qt::WA_OpaquePaintEvent) || child->autoFillBackground())
            region -= r;
        else if (depth > 1)
            subtractOpaque(*child, r.topLeft(), depth - 1, region);
    }
}

} // namespace

void ShellStyle::fillUncovered(QPainter& painter, const QWidget& widget, const QRegion& region, const QColor& color) {
    QRegion open = region;
    subtractOpaque(widget, QPoint(0, 0), 2, open);
    // The rectangles of a QRegion don't overlap, so a translucent colour is laid on each pixel
    // once.
    for (const QRect& r : open)
        painter.fillRect(r, color);
}

QLabel* ShellStyle::label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

} // namespace qv
