#pragma once
// The cue-number field of the step inspector. It shows the step's stored number when shown and when the
// step changes; Return hands the typed text to the store, which refuses a number another step of the
// stack holds (the field then keeps the typed text and the focus, and the status line says why); a number
// stored gives up the focus.
#include <QLineEdit>

#include <optional>

#include "platform/core/Uuid.h"

namespace qv {

class CueStacks;

namespace stacks {

class CueNumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit CueNumberField(CueStacks& stacks, QWidget* parent = nullptr);

    /// The step edited; a different step refills the field with its number.
    void setStep(const std::optional<Uuid>& stepId, bool showMode);
    /// The stored number of the step, empty when none.
    QString current() const;
    void commit();

private:
    CueStacks& stacks_;
    std::optional<Uuid> stepId_;
};

} // namespace stacks
} // namespace qv
