#pragma once
// The header rows of the sheets and the rails. A sheet's: its title (a symbol before it, a line under it
// that the sheet keeps up to date) with the sheet's buttons at the right end. A rail's: a small tracked
// capital caption with the rail's buttons. Both come back as the row, so that a sheet with something of
// its own adds it there; the 1-px rule under a header is a widget of its own. Main thread.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

#include <vector>

#include "shell/theme/QVChrome.h"

class QHBoxLayout;
class QLabel;
class QWidget;

namespace qv {

struct SheetHeader {
    QString title;
    QFont titleFont;
    QColor titleColor = QVChrome::text;
    QWidget* icon = nullptr;        // before the titles
    QWidget* subtitle = nullptr;    // under the title
    std::vector<QWidget*> trailing; // at the right end, centred on the row
    QMargins margins;
    int spacing = -1; // the style's spacing when negative
    int titleSpacing = 2;
    /// The titles take the row's spare room (a wrapping subtitle uses it); else the room is left after them.
    bool titlesTakeRoom = false;
};

struct HeaderRow {
    QHBoxLayout* row;
    QLabel* title;
};

/// Builds a sheet's header row, its title label a child of `parent`; the row is `band`'s layout when one is
/// given (a header on a ground of its own).
HeaderRow sheetHeader(const SheetHeader& header, QWidget* parent, QWidget* band = nullptr);

/// A rail's caption: `text` (capitals) small, bold and tracked by `tracking` points, in the muted colour.
QLabel* railCaption(const QString& text, double tracking, QWidget* parent);

struct RailHeader {
    QString caption;
    double tracking = 1.2;
    std::vector<QWidget*> beside;   // right after the caption (a count)
    std::vector<QWidget*> trailing; // at the right end
    QMargins margins{12, 10, 12, 10};
    int spacing = 8;
};

/// Builds a rail's header row, its caption (`HeaderRow::title`) a child of `parent`; the row is `band`'s
/// layout when one is given.
HeaderRow railHeader(const RailHeader& header, QWidget* parent, QWidget* band = nullptr);

/// The 1-px line under a header (or over a footer), in `color`.
QWidget* headerRule(const QColor& color, QWidget* parent);

} // namespace qv
