#pragma once
// The Audio Patch window's bottom bar: the I/O status line, the patch mode ("Live mode — edits push
// immediately", the draft wording, or "Matrix matches live engine") and the store's status message, each
// on one line. Reads the store at every redraw; paints its own band (16 × 10 px inside, the meter well).
#include <QWidget>

#include "shell/top/PatchViewContext.h"

class QLabel;

namespace qv {

class ElidedLabel;

namespace patch {
class RedrawLater;
}

class PatchBottomBar final : public QWidget {
    Q_OBJECT
public:
    PatchBottomBar(PatchViewContext ctx, QWidget* parent = nullptr);

    ElidedLabel* ioStatus() const { return ioStatus_; }
    QLabel* modeText() const { return mode_; }
    ElidedLabel* statusMessage() const { return status_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void redraw();

    PatchViewContext ctx_;
    patch::RedrawLater* later_ = nullptr;
    ElidedLabel* ioStatus_ = nullptr;
    QLabel* mode_ = nullptr;
    ElidedLabel* status_ = nullptr;
};

} // namespace qv
