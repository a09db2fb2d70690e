#pragma once
// The Audio Editor's export bar along the bottom: the file format, the three bounce destinations (each
// opens the bounce settings sheet), Reset markers, a hint on ranges, the remembered bounce folder and
// the last file bounced (these three texts give way, cut short, on a narrow window). Made afresh with
// the bottom chrome (the folder is read then); its buttons and texts follow the busy flag and the last
// file between rebuilds. Main thread only.
// Qt first: moc reads the standard headers that the project headers include otherwise.
#include <QWidget>

class QComboBox;
class QPushButton;

namespace qv {
class ElidedLabel;
}

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawExportBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kHint = "Selection ≠ I/O · I/O keys · bounce asks range";

    explicit MiniDawExportBar(MiniDawEditorState& state, QWidget* parent = nullptr);

    QComboBox* formatPicker() const { return format_; }
    QPushButton* fileButton() const { return file_; }
    QPushButton* boardButton() const { return board_; }
    QPushButton* stackButton() const { return stack_; }
    QPushButton* resetButton() const { return reset_; }
    ElidedLabel* folderLabel() const { return folder_; }
    /// Hidden until a bounce succeeded.
    ElidedLabel* lastFileLabel() const { return last_; }

private:
    void refresh();

    MiniDawEditorState& state_;
    QComboBox* format_ = nullptr;
    QPushButton* file_ = nullptr;
    QPushButton* board_ = nullptr;
    QPushButton* stack_ = nullptr;
    QPushButton* reset_ = nullptr;
    ElidedLabel* folder_ = nullptr;
    ElidedLabel* last_ = nullptr;
};

} // namespace qv::audioeditor
