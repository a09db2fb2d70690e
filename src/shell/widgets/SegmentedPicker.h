#pragma once
// One choice of a few, as joined segments in one row (the settings panes' segmented choices, the cue
// editor's mode switch and tab strip). A choice made by the operator is reported; one set from the store
// is shown quietly.
#include <QStringList>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;

namespace qv {

class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    /// `pointSize`: the segments' text size; `padX`: the room either side of a segment's text.
    explicit SegmentedPicker(const QStringList& options, int pointSize = 12, int padX = 16, QWidget* parent = nullptr);

    /// -1: none marked.
    int current() const;
    /// Marks option `index` (-1 or unknown: none) without reporting it.
    void setCurrent(int index);
    QAbstractButton* option(int index) const;
    int count() const { return int(buttons_.size()); }

signals:
    /// The operator chose option `index`.
    void chosen(int index);

private:
    QButtonGroup* group_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
};

/// Checks option `index` of an exclusive group without reporting it; -1 or an unknown index checks none.
void checkOnly(QButtonGroup& group, const std::vector<QAbstractButton*>& buttons, int index);

} // namespace qv
