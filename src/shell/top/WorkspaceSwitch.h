#pragma once
// The Board / Stacks segmented switch of the top chrome bar; the active workspace's segment is lit.
#include <QWidget>

#include "model/WorkspaceMode.h"

namespace qv {

class WorkspaceSwitch : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceSwitch(QWidget* parent = nullptr);

    void setActive(WorkspaceMode mode);
    WorkspaceMode active() const { return active_; }
    /// The segment's rectangle (board first).
    QRect segmentRect(WorkspaceMode mode) const;
    QSize sizeHint() const override;

signals:
    /// A click on a segment, also on the active one.
    void chosen(qv::WorkspaceMode mode);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int segmentWidth(int index) const;
    WorkspaceMode active_ = WorkspaceMode::board;
};

} // namespace qv
