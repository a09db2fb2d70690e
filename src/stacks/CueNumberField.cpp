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
    if (stepId == stepId_) return;
    stepId_ = stepId;
    setText(current());
}

void CueNumberField::commit() {
    if (!stepId_) return;
    if (stacks_.setStackCueNumber(*stepId_, text().toStdString())) setText(current());
}

} // namespace qv::stacks
