#pragma once
// The one table from the symbol names the views ask for ("sidebar.left", "stop.fill" …) to the vendored
// icon files (Tabler Icons, compiled in as Qt resources under ":/icons/"), and their drawing in any
// colour. Main thread (the pixmap cache is not locked).
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <string_view>
#include <utility>
#include <vector>

class QPainter;

namespace qv {

class ShellIcons {
public:
    ShellIcons() = delete;

    /// Every symbol name with its icon file name, in table order.
    static const std::vector<std::pair<std::string_view, std::string_view>>& table();
    /// ":/icons/<file>" for a known symbol name, else an empty string.
    static QString resourcePath(std::string_view symbol);
    static bool resolves(std::string_view symbol) { return !resourcePath(symbol).isEmpty(); }

    /// The icon at `size` logical pixels in `color`; `weight` thickens outline strokes like a heavier
    /// font. An unknown name gives a null pixmap and is remembered (unresolvedRequests).
    static QPixmap pixmap(std::string_view symbol, const QColor& color, double size,
                          QFont::Weight weight = QFont::Normal, double devicePixelRatio = 1.0);
    /// Draws the icon centred in `rect` at `size`, at the painter's device pixel ratio.
    static void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& color, double size,
                      QFont::Weight weight = QFont::Normal);
    /// A QIcon for standard widgets (menus, buttons).
    static QIcon icon(std::string_view symbol, const QColor& color, double size = 16);

    /// Names asked for that the table does not hold, since the start or the last clear (tests).
    static const std::vector<std::string>& unresolvedRequests();
    static void clearUnresolvedRequests();
};

} // namespace qv
