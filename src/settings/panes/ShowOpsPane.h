#pragma once
// The Show Ops pane: options of the open show, saved with its project: the sport profile (clock and period
// presets for a sport) and the stacks-to-board spill, with the fixed rule that the board never drives a cue
// stack. The hub puts the show badge above it. Every change goes through the store's option operations.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace qv {

class Clocks;
class CueStacks;
class ShowDocument;

class ShowOpsPane final : public QWidget {
    Q_OBJECT
public:
    ShowOpsPane(ShowDocument& document, Clocks& clocks, CueStacks& stacks, QWidget* parent = nullptr);

    QComboBox* sportPicker() const { return sport_; }
    QCheckBox* spillToggle() const { return spill_; }
    QComboBox* spillModePicker() const { return spillMode_; }
    QLabel* spillModeLine() const { return spillLine_; }
    QCheckBox* neverStealToggle() const { return neverSteal_; }
    QCheckBox* boardToStacksToggle() const { return boardToStacks_; }

private:
    void build();
    void refresh();

    ShowDocument& document_;
    Clocks& clocks_;
    CueStacks& stacks_;
    QComboBox* sport_ = nullptr;
    QCheckBox* spill_ = nullptr;
    QComboBox* spillMode_ = nullptr;
    QLabel* spillLine_ = nullptr;
    QCheckBox* neverSteal_ = nullptr;
    QCheckBox* boardToStacks_ = nullptr;
};

} // namespace qv
