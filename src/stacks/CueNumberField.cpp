#include "stacks/CueNumberField.h"

#include "stacks/StepText.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

CueNumberField::CueNumberField(CueStacks& stacks, QWidget* parent) : QLineEdit(parent), stacks_(stacks) {
    setObjectName("cueNumberField");
    setPlaceholderText("blank");
    setFixedWidth(72);
    connect(this, &QLineEdit::returnPressed, this, &CueNumberField::commit);
}

QString CueNumberField::current() const {
    if (!stepId_) return {};
    const auto step = liveStep(stacks_.activeStack(), *stepId_);
    return step && step->cueNumber ? QString::fromStdString(*step->cueNumber) : QString();
}

void CueNumberField::setStep(const std::optional<Uuid>& stepId, bool showMode) {
    setReadOnly(showMode);
    setEnabled(!showMode);
    // A number being typed is kept; otherwise the field shows the step's as it is now.
    if (stepId == stepId_ && hasFocus()) return;
    stepId_ = stepId;
    if (text() != current()) setText(current());
}

void CueNumberField::commit() {
    if (!stepId_) return;
    // A number taken keeps the focus, so the operator can mend it; one stored hands the keyboard back to
    // the stack, where the next Return is GO.
    if (!stacks_.setStackCueNumber(*stepId_, text().toStdString())) return;
    setText(current());
    QMetaObject::invokeMethod(this, &QWidget::clearFocus, Qt::QueuedConnection); // as returnEndsEditing()
}

} // namespace qv::stacks
