#pragma once
// The row under the GO strip: in Edit mode the Add pad button and the stack tools menu, then the master
// mini strip and the filter field, whose text is the store's step filter.
#include <QWidget>

class QLineEdit;

namespace qv {

class CueStacks;
class MediaOps;
class Playback;
class QVButton;
class ShellState;
class ViewPrefs;
class ViewServices;

namespace stacks {

class MasterMiniStrip;

class ToolStrip : public QWidget {
    Q_OBJECT
public:
    /// `shell` serves the tools menu; `playback`, `view` and `media` the master mini strip.
    ToolStrip(CueStacks& stacks, ShellState& shell, Playback& playback, const ViewPrefs& view, MediaOps& media,
              ViewServices& services, QWidget* parent = nullptr);
    QVButton* addPadButton() const { return addPad_; }
    QVButton* toolsButton() const { return tools_; }
    QLineEdit* filterField() const { return filter_; }
    MasterMiniStrip* miniStrip() const { return mini_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    CueStacks& stacks_;
    ShellState& shell_;
    ViewServices& services_;
    QVButton* addPad_;
    QVButton* tools_;
    MasterMiniStrip* mini_;
    QLineEdit* filter_;
};

} // namespace stacks
} // namespace qv
