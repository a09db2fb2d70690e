#pragma once
// The renumber sheet of the active stack: start, step, prefix and suffix, whether blank cues are
// numbered too, and a preview of the first three numbers it hands out. It starts from its defaults each
// time it opens.
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qv {

class CueStacks;
class ShellState;

namespace stacks {

/// The first (up to) three labels a renumber hands out; 5000 attempts at most.
std::vector<std::string> renumberPreview(const std::string& start, double increment, const std::string& prefix,
                                         const std::string& suffix);

class RenumberSheet : public QWidget {
    Q_OBJECT
public:
    RenumberSheet(CueStacks& stacks, ShellState& shell, QWidget* parent = nullptr);
    QLineEdit* startField() const { return start_; }
    QLineEdit* stepField() const { return step_; }
    QLineEdit* prefixField() const { return prefix_; }
    QLineEdit* suffixField() const { return suffix_; }
    QCheckBox* blankBox() const { return blank_; }
    QString previewText() const;
    void renumber();
    void cancel();

private:
    double increment() const;
    void refreshPreview();

    CueStacks& stacks_;
    ShellState& shell_;
    QLineEdit* start_;
    QLineEdit* step_;
    QLineEdit* prefix_;
    QLineEdit* suffix_;
    QCheckBox* blank_;
    QLabel* preview_;
};

} // namespace stacks
} // namespace qv
