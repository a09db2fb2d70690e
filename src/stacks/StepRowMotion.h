#pragma once
// The step rows' animated looks: a row just fired by GO and a row starting or stopping to sound blend
// into their new fill, outline and scale along the micro curve; the move source lifts and the other rows
// dim along the press curve. The delegate paints from these values; new rows start at rest.
#include <QObject>

#include <vector>

#include "platform/core/Uuid.h"

class QWidget;

namespace qv {

class CueStacks;
class KeyedMotion;
class MotionValue;
class ViewPrefs;

namespace stacks {

struct StepRow;

class StepRowMotion : public QObject {
    Q_OBJECT
public:
    /// `viewport` repaints on every step.
    StepRowMotion(const CueStacks& stacks, const ViewPrefs& view, QWidget* viewport);

    enum Channel { flash, audible, lift, channelCount };
    /// Brings each row's values towards its flags; rows no longer listed are dropped.
    void follow(const std::vector<StepRow>& rows);
    /// The value drawn now for the row (its flag as 0 or 1 when the row is not known).
    double shown(const StepRow& row, Channel c) const;
    /// How far the rows that are neither moved nor hovered are dimmed (0 … 1).
    double dim() const;

    /// For tests: the value of a listed row, else nullptr.
    MotionValue* value(const Uuid& key, Channel c) const;
    MotionValue* dimValue() const { return dim_; }

private:
    const CueStacks& stacks_;
    const ViewPrefs& view_;
    QWidget* viewport_;
    KeyedMotion* channels_[channelCount]{};
    MotionValue* dim_;
};

} // namespace stacks
} // namespace qv
