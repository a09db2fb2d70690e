#pragma once
// Presents the main window's sheets from the store's flags: each routed flag opens one dialog of the main
// window while it is true, and closing the dialog (its own button, Escape, the window's close) writes false
// back. No sheet blocks the main window: the board, the dock and the show keyboard stay live behind every
// one (a show runs while its settings are changed), and a sheet over the board never covers the dock, so
// Stop is always one click away. The history sheet is the exception: it shows while its flag is on
// and the Audio Editor is not open (the editor shows the history itself then). Sheets whose folder has
// not been built yet open a small placeholder that says what they will be. The help sheet stays open
// while its article changes: the manual follows the store's article id itself.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "store/shell/Sheet.h"

class QAction;
class QDialog;
class QWidget;

namespace qv {

class ShellState;

class ShowDocument;
class ViewPrefs;

class ShellSheets : public QObject {
    Q_OBJECT
public:
    struct SheetEntry {
        Sheet sheet;
        const char* title;       // the dialog's title and the placeholder's heading
        const char* description; // what the placeholder says the sheet will do
        QSize frame;             // the dialog's size
        QSize minimum;           // its lower bound (empty: the frame)
        /// Opens at the main window's top right rather than over the middle of the board.
        bool besideBoard = false;
    };
    /// The routed sheets, in the order they are attached.
    static const std::vector<SheetEntry>& entries();

    /// The content other folders build for their sheets, by the flag that shows it (the window's parts,
    /// given the store where the window is put together).
    using Contents = std::map<Sheet, std::function<QWidget*(QWidget* parent)>>;

    ShellSheets(ShellState& shell, ShowDocument& document, ViewPrefs& view, Contents contents, QWidget* window);
    ~ShellSheets() override;

    /// The open dialog of a sheet, else nullptr.
    QDialog* dialog(Sheet sheet) const;
    /// The piece of the window no sheet over the board lies on (the transport dock, with Stop): sheets open
    /// above it, lowered to the room there as far as their content allows.
    void keepInSight(QWidget* piece) { kept_ = piece; }
    /// True when the sheet is presented with the placeholder content.
    bool isPlaceholder(Sheet sheet) const;

    /// Where a window beside the board that folds goes: beside the main window (`mainFrame`, its outer
    /// frame) where the screen's `room` holds the whole window; else as the strip, of at least that size,
    /// over the right end of the main window's top bar (`topBar`), clear of the board and the dock.
    struct BesidePlacement {
        bool compact = false;
        QRect frame;
    };
    static BesidePlacement placementBesideBoard(const QRect& room, const QRect& mainFrame, const QRect& topBar,
                                                QSize whole, QSize strip);
    /// Commands of the main window whose shortcuts work in every sheet as well (Quit): a sheet in front
    /// holds the keyboard, and the main window's own shortcuts do not reach past it.
    void setCommandsOfEverySheet(QList<QAction*> commands);

private:
    /// Opens or closes each sheet to match the store.
    void sync();
    bool wanted(Sheet sheet) const;
    void open(const SheetEntry& entry);
    void placeBesideBoard(QDialog* dialog) const;
    /// A window that folds: placed and formed by the rule, or in the form the operator asked for (the
    /// whole window then where placeBesideBoard puts it).
    void arrangeBesideBoard(QDialog* dialog, class CompactSheet* content, QSize whole,
                            std::optional<bool> compact) const;
    /// The main window's top bar on the screen (its top edge where there is none).
    QRect topBarOnScreen() const;
    void placeOverBoard(QDialog* dialog) const;
    /// Where a sheet's frame may lie, in screen coordinates: from the main window's top (inside the
    /// screen's margin) down to just above the kept piece; and the decorations that stand in for the
    /// sheet's own.
    struct Band {
        int ceiling;
        int floor;
        int titleBar;
        int lowerEdge;
    };
    Band bandAboveDock() const;
    static int fitIntoBand(QDialog* dialog, const Band& band);
    void close(Sheet sheet);
    QWidget* content(const SheetEntry& entry, QWidget* parent, bool& placeholder);

    ShellState& shell_;
    ShowDocument& document_;
    ViewPrefs& view_;
    Contents contents_;
    QWidget* window_;
    QPointer<QWidget> kept_;
    std::map<Sheet, QPointer<QDialog>> open_;
    std::map<Sheet, bool> placeholder_;
    bool closingFromStore_ = false;
    QList<QPointer<QAction>> everySheet_;
};

} // namespace qv
