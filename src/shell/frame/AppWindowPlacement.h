#pragma once
// Where a window beside the main one comes up: centred on the main show window (on the primary screen
// when there is none), never larger than its screen's available area less a 12 px margin, and kept
// inside that margin; a window whose centre is on no screen (8 px in from the edges) is brought back.
// Every window the application shows (sheets, dialogs, the windows beside the main one) is fitted to
// the screen it opens on as it shows, and again as it grows: one that does not lie inside that screen's
// available area is cut to it less the margin, its own minimum lowered as far as its content allows, and
// moved inside.
// The rules are pure functions over rectangles (frames, screen areas), so the audio patch window and the
// stage outputs share them and tests check them as a table; AppWindowPlacement applies them to a live
// top-level widget, finding the main show window in its own ordered registry of the application's
// windows (the desktop's stacking order is not ours to read), which also fits each window as it shows
// and tells WindowStacking of each window shown, hidden or activated.
//
// Threads: main thread.
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace qv {

namespace placement {

/// Margin kept between a placed window and its screen's available edges.
inline constexpr int kScreenInset = 12;

/// `frame` moved so its centre is `anchor`'s centre, shrunk to fit `area` less the margin on every side
/// (but not below `minimum`, the window's own floor), its origin then clamped into that smaller area (a
/// window wider or taller than it starts at its leading or top edge). An empty `area` leaves the frame
/// as it was.
QRect centredWithin(const QRect& frame, const QRect& anchor, const QRect& area, const QSize& minimum = {});

/// How far in from a screen's available edges a window's centre must lie to count as on that screen.
inline constexpr int kVisibleInset = 8;
/// The main show window is at least this wide; narrower windows (video cue windows) never count.
inline constexpr int kShowWindowMinWidth = 1000;

/// The centre of `frame` lies on one of `screens`, at least kVisibleInset in from its edges.
bool centreOnScreens(const QRect& frame, const std::vector<QRect>& screens);

/// A window beside the main one ("Quorvales · DSM", "Quorvales · Audio Patch"): never the main show
/// window. A plain, case-sensitive prefix test.
bool isAuxiliaryTitle(const QString& title);

/// What the search for the main show window knows of one window.
struct WindowFacts {
    QRect frame;
    QString title;
    bool visible = false;
    bool sheet = false;
    /// The window the main window's content recorded as its own.
    bool remembered = false;
};

/// The main show window among `windows` (in the registry's order, the window being placed left out):
/// the remembered one while it is visible and not a sheet; else the widest visible window that is not a
/// sheet, not auxiliary and at least kShowWindowMinWidth wide, the first of equally wide ones. None: null.
std::optional<std::size_t> showWindow(const std::vector<WindowFacts>& windows);

/// The available area the main application is on: that of the screen under `mainWindow`'s centre, the
/// primary's when there is no main window or its centre is on no screen. `screens` are available areas,
/// the primary first; with no screen at all, an empty area.
QRect mainAppArea(const std::optional<QRect>& mainWindow, const std::vector<QRect>& screens);

/// Where the window goes to be centred on the main application: on `mainWindow`'s frame when there is
/// one, else on the primary screen's area; fitted into mainAppArea(). With no screen at all the frame is
/// left as it was.
QRect centredOnMainApp(const QRect& frame, const std::optional<QRect>& mainWindow, const std::vector<QRect>& screens,
                       const QSize& minimum = {});

/// The minimum a window keeps on a screen whose available area is `area`: its own `floor` lowered to the
/// area less the margin, but not below `content`, the least its content is laid out in (nothing inside
/// is squeezed), and never raised. An empty area leaves the floor as it is.
QSize minimumOn(const QSize& floor, const QSize& content, const QRect& area);

/// A window's frame on a screen whose available area is `area`, `minimum` its minimum there (see
/// minimumOn()): a frame inside the area stays as it is; any other is cut about its centre to the area
/// less the margin (not below `minimum`) and moved inside that margin. An empty area leaves it as it was.
QRect fittedOn(const QRect& frame, const QSize& minimum, const QRect& area);

/// The main show window's frame and minimum size on a screen whose available area is `area`: `floor`,
/// the window's own minimum, lowered to the area; `frame` grown to that minimum where smaller, cut to the
/// area where larger and moved inside it, so that no edge (and not the dock along the bottom) lies off the
/// screen. An empty area leaves both as they are.
struct MainWindowFit {
    QRect frame;
    QSize minimum;
};
MainWindowFit fitMainWindow(const QRect& frame, const QSize& floor, const QRect& area);

} // namespace placement

class AppWindowPlacement {
public:
    AppWindowPlacement() = delete;

    /// Centres `window` on the main show window (showWindow() over the registry, itself left out) with
    /// the rules above, over the screens' available areas; the frame's decorations count as part of it.
    /// A minimum larger than the room there is lowered as minimumOn() says.
    static void centerOnMainApp(QWidget* window);

    /// Fits `window` to the screen it opens on with minimumOn() and fittedOn(): the screen under its
    /// frame's centre once it has a place of its own (moved there, or shown where the window manager put
    /// it), else its parent's (a dialog is centred over it) or its own. A window without a place of its
    /// own is only sized; whoever places it (the dialog over its parent, the window manager) keeps it
    /// inside then. Full-screen, maximized and frameless windows (the stage surfaces) are left alone.
    /// Before a window first shows its decorations are not known yet: the main show window's stand in
    /// for them. Every window the registry sees shown passes here, and again whenever the program resizes
    /// it while it shows (a pane that asks for a wider window).
    static void fitToScreen(QWidget* window);

    /// Shows `window` in front (and active when `key`; otherwise it does not take the focus). With
    /// `pinToShow`, or when its centre is on no screen, it is centred first; on the next event-loop turn
    /// it is placed again under the same condition, one turn later a third time if its centre is still on
    /// no screen, and 0.2 s later once more if it still is (a window manager may move a window as it maps
    /// it).
    static void present(QWidget* window, bool key, bool pinToShow);

    /// Records the main show window (weakly); a sheet or an auxiliary title leaves the record as it was.
    static void rememberShowWindow(QWidget* window);
    /// The main show window recorded, while it lives; else null.
    static QWidget* showWindow();

    /// The application's top-level windows in the order they were first shown (those shown before the
    /// registry started follow in Qt's order).
    static std::vector<QWidget*> registeredWindows();

    /// The connected screens, the primary first (index 0).
    static std::vector<QScreen*> orderedScreens();
    /// Puts `window` on screen `index` of orderedScreens() (nothing when there is no such screen). Where each
    /// screen is a desktop of its own, a frame alone does not move a window there.
    static void moveToScreen(QWidget* window, int index);
    /// The available areas of the screens now, the primary first.
    static std::vector<QRect> screenAreas();
};

} // namespace qv
