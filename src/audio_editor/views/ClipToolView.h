#pragma once
// The transparent layer over a clip block that takes the mouse: it hands presses, drags, releases, hover
// and modifier changes to its ClipToolCoordinator, draws the fade or range a drag shows before it is
// committed, and offers the clip's context menu. It decides no edit itself. Ctrl stands for the
// editor's volume-edit key, Alt for copy. Main thread only.
#include "audio_editor/ClipGestures.h"

#include <QWidget>

#include <memory>

class QMenu;

namespace qv {
class ViewServices;
}

namespace qv::audioeditor {

/// The cursor a clip shows for `c`.
QCursor clipCursor(ClipCursor c);

class ClipToolView final : public QWidget {
    Q_OBJECT
public:
    /// The uptime clock and file lengths come from `services`.
    ClipToolView(ViewServices& services, QWidget* parent = nullptr);

    /// The latest inputs and callbacks (a running gesture keeps its snapshot); requests no redraw.
    void setHost(const ClipToolInputs& inputs, const ClipCallbacks& callbacks);
    ClipToolCoordinator& coordinator() { return coord_; }
    const ClipToolCoordinator& coordinator() const { return coord_; }

    /// The clip's context menu for a right-click at `p`. Building it first moves the editor's focus as the
    /// click does (the edit point, or the fade under the pointer); its actions call the callbacks current
    /// when they are triggered.
    std::unique_ptr<QMenu> buildMenu(QPointF p);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void cursorHere();

    ClipToolCoordinator coord_;
    bool leftDown_ = false;
};

} // namespace qv::audioeditor
