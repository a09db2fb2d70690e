#pragma once
// Where a window beside the main one comes up: centred on the main show window (on the primary screen
// when there is none), never larger than its screen's available area less a 12 px margin, and kept
// inside that margin. The rules are pure functions over rectangles (frames, screen areas), so the audio
// patch window and the stage outputs share them and tests check them as a table; AppWindowPlacement
// applies them to a live top-level widget.
//
// Threads: main thread.
#include <QRect>

#include <optional>
#include <vector>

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

/// The centre of `frame` lies on one of `screens`.
bool centreOnScreens(const QRect& frame, const std::vector<QRect>& screens);

/// Where the window goes to be centred on the main application: on `mainWindow`'s frame when there is
/// one, else on the primary screen's area; fitted into the area of the screen under that centre (the
/// primary's when the centre is on none). `screens` are available areas, the primary first; with no
/// screen at all the frame is left as it was.
QRect centredOnMainApp(const QRect& frame, const std::optional<QRect>& mainWindow, const std::vector<QRect>& screens,
                       const QSize& minimum = {});

} // namespace placement

class AppWindowPlacement {
public:
    AppWindowPlacement() = delete;

    /// Centres `window` on the main show window (the first visible QMainWindow other than itself) with
    /// the rules above, over the screens' available areas; the frame's decorations count as part of it.
    static void centerOnMainApp(QWidget* window);

    /// Shows `window` in front (and active when `key`). With `pinToShow`, or when its centre is on no
    /// screen, it is centred first; on the next event-loop turn it is placed again under the same
    /// condition, and 0.2 s later once more if its centre is still on no screen (a window manager may
    /// move a window as it maps it).
    static void present(QWidget* window, bool key, bool pinToShow);

    /// The available areas of the screens now, the primary first.
    static std::vector<QRect> screenAreas();
};

} // namespace qv
