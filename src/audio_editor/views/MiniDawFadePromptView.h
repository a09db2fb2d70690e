#pragma once
// The fade prompt's content: the shape of the selected clip's fades, chosen from six with a preview, then
// applied (with the time selection's length as both fades, when there is one) or cancelled. The sheet
// around it is the editor window's.
#include <QWidget>

#include <array>

class QPushButton;

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawFadePromptView : public QWidget {
    Q_OBJECT
public:
    explicit MiniDawFadePromptView(MiniDawEditorState& state, QWidget* parent = nullptr);

    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }
    QWidget* shapeButton(int index) const { return shapes_[std::size_t(index)]; }

signals:
    /// Apply or Cancel was pressed; the prompt is closed (the state's showFadePrompt is false).
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void close(bool apply);

    MiniDawEditorState& state_;
    QWidget* preview_ = nullptr;
    std::array<QWidget*, 6> shapes_{};
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace qv::audioeditor
