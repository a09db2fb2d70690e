/*
 * Builds a row of checkable buttons whose id in the exclusive group equals their index in the
 * vector, so both can be addressed by one number. An operator's click travels from the group's
 * idClicked to chosen, while a change from code goes through checkOnly, which sets check states
 * without a click and so reports nothing.
 */
#include "shell/widgets/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

namespace {

// Written as #AARRGGBB, since the plain name() would drop the alpha that the accent fills depend
// on.
QString segmentColor(const QColor& color) { return color.name(QColor::HexArgb); }

// The first arg call fills markers 1 to 8 and the second the two left, 9 and 10. Qt reads two
// digits after the percent sign, so with padX 16 the marker %10px becomes 16px.
QString segmentSheet(bool first, bool last, int padX) {
    // Joined segments: only the outer corners are round, and neighbours share one border.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px %10px;"
                          " border-top-left-radius: %4px; border-bottom-left-radius: %4px;"
                          " border-top-right-radius: %5px; border-bottom-right-radius: %5px; %6 }"
                          "QPushButton:checked { background: %7; color: %2; }"
                          "QPushButton:disabled { color: %8; }"
                          "QPushButton:checked:disabled { background: %9; }")
        .arg(segmentColor(QVChrome::elevated), segmentColor(QVChrome::text), segmentColor(QVChrome::border),
             QString::number(first ? 6 : 0), QString::number(last ? 6 : 0),
             first ? QString() : QStringLiteral("border-left: none;"),
             segmentColor(withAlpha(QVChrome::accent, 0.55)), segmentColor(QVChrome::muted))
        .arg(segmentColor(withAlpha(QVChrome::accent, 0.2)), QString::number(padX));
}

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList& options, int pointSize, int padX, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto* segment = new QPushButton(options[i], this);
        segment->setCheckable(true);
        // In a QDialog push buttons are auto-default, and Enter could then press a segment.
        segment->setAutoDefault(false);
        segment->setFont(QVFonts::system(pointSize, QFont::Medium));
        segment->setStyleSheet(segmentSheet(i == 0, i == options.size() - 1, padX));
        row->addWidget(segment);
        group_->addButton(segment, i);
        buttons_.push_back(segment);
    }
    // idClicked also fires for a click on the segment already marked, so chosen can repeat the
    // current index.
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
}

int SegmentedPicker::current() const { return group_->checkedId(); }

QAbstractButton* SegmentedPicker::option(int index) const {
    return index >= 0 && index < count() ? buttons_[std::size_t(index)] : nullptr;
}

void SegmentedPicker::setCurrent(int index) { checkOnly(*group_, buttons_, index); }

void checkOnly(QButtonGroup& group, const std::vector<QAbstractButton*>& buttons, int index) {
    // This silences the group's signals only; each button still emits its own toggled.
    const QSignalBlocker block(&group);
    if (index >= 0 && index < int(buttons.size())) {
        // The exclusive group unchecks the previously marked button itself.
        buttons[std::size_t(index)]->setChecked(true);
        return;
    }
    // None marked: an exclusive group cannot uncheck its last button.
    group.setExclusive(false);
    for (QAbstractButton* b : buttons)
        b->setChecked(false);
    group.setExclusive(true);
}

} // namespace qv
