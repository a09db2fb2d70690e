#pragma once
// The row under the GO strip: in Edit mode the Add pad button and the stack tools menu, then the master
// mini strip and the filter field, whose text is the store's step filter.
#include <QWidget>

class QLineEdit;

namespace qv {

class AppStore;
class QVButton;

namespace stacks {

class MasterMiniStrip;

class ToolStrip : public QWidget {
    Q_OBJECT
public:
    explicit ToolStrip(AppStore& store, QWidget* parent = nullptr);
    QVButton* addPadButton() const { return addPad_; }
    QVButton* toolsButton() const { return tools_; }
    QLineEdit* filterField() const { return filter_; }
    MasterMiniStrip* miniStrip() const { return mini_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    AppStore& store_;
    QVButton* addPad_;
    QVButton* tools_;
    MasterMiniStrip* mini_;
    QLineEdit* filter_;
};

} // namespace stacks
} // namespace qv
