#pragma once
// Paints one step row: playhead marker, cue number, name with its badges and icons, the time columns,
// the continue mode, the hotkey and the sounding speaker, on a fill and outline that show the row's
// state (move source, drop target, just fired, sounding, selected, playhead).
#include <QSizeF>
#include <QStyledItemDelegate>

#include "stacks/StepListModel.h"
#include "stacks/StepRowMotion.h"

namespace qv {

class CueStacks;
class ViewPrefs;

namespace stacks {

/// The part of the view's transient drag state that the rows draw.
struct StepDragLook {
    std::optional<Uuid> draggingId;
    QPointF translation;
};

class StepRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// `motion` (optional) gives the rows' animated values; without it every row is drawn at rest.
    StepRowDelegate(const CueStacks& stacks, const ViewPrefs& view, StepListModel* model, const StepDragLook* drag,
                    const StepRowMotion* motion, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The row's rounded rectangle inside its item rectangle.
    static QRectF rowRect(const QRect& item);
    /// The cue-number cell of a row in view coordinates.
    QRectF numberCell(const QRect& item) const;

    /// Fill and outline of a row, by the precedence of its states.
    static QColor rowFill(const StepRow& row);
    static QColor rowStroke(const StepRow& row);
    static double strokeWidth(const StepRow& row);

    struct RowLook {
        QColor fill, stroke;
        double strokeWidth = 1;
    };
    /// The look between the row's states without and with the flash and the sound, at the given shares.
    static RowLook blendedLook(const StepRow& row, double flash, double audible);

private:
    const CueStacks& stacks_;
    const ViewPrefs& view_;
    StepListModel* model_;
    const StepDragLook* drag_;
    const StepRowMotion* motion_;
};

} // namespace stacks
} // namespace qv
