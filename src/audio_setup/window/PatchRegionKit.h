#pragma once
// Small pieces the Audio Patch window's regions share: their caption and text labels, and the one
// redraw per event-loop turn that a burst of store signals comes down to.
#include <QObject>
#include <QString>

#include <functional>

#include "shell/frame/RefreshOnce.h"
#include "shell/top/PatchViewContext.h"

class QLabel;
class QWidget;

namespace qv::patch {

/// A region's caption: bold 9 px monospaced capitals in the muted colour, letters `tracking` px apart.
QLabel* captionLabel(const QString& text, double tracking, QWidget* parent = nullptr);
/// A line in `size` px system type, muted or in the text colour.
QLabel* textLabel(const QString& text, double size, bool muted, QWidget* parent = nullptr);

/// Runs `redraw` once after the current event, however many store signals asked for it meanwhile.
class RedrawLater final : public QObject {
public:
    RedrawLater(QObject* owner, std::function<void()> redraw);
    /// The same, asked for by every change of the show options and of the device lists.
    RedrawLater(QObject* owner, const PatchViewContext& ctx, std::function<void()> redraw);
    void request();

private:
    RefreshOnce redraw_;
};

} // namespace qv::patch
