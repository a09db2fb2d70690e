#pragma once
// "Bounce Settings": where the bounce goes, which span it renders (selection, markers, entire project,
// each offered only when it has something to render), the file format for a file, and Cancel / Bounce.
#include "audio_editor/MiniDawExport.h"
#include "audio_editor/views/MiniDawWindowParts.h"

#include <QWidget>

#include <map>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace qv {
class SegmentedPicker;
}

namespace qv::audioeditor {

class MiniDawBounceSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;

    /// Choosing the sheet's first mode happens here: the selection when there is one, else the markers.
    MiniDawBounceSheet(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent = nullptr);

    QAbstractButton* row(BounceRangeMode mode) const { return rows_.at(mode); }
    QString detail(BounceRangeMode mode) const;
    QPushButton* bounceButton() const { return bounce_; }
    QPushButton* cancelButton() const { return cancel_; }
    /// Null unless the bounce goes to a file.
    SegmentedPicker* formatPicker() const { return format_; }

signals:
    /// Cancel or Bounce was chosen (the flag is already down).
    void done();

private:
    void refresh();

    MiniDawEditorState& state_;
    const MiniDawWindowParts& parts_;
    std::map<BounceRangeMode, QAbstractButton*> rows_;
    QPushButton* bounce_;
    QPushButton* cancel_;
    SegmentedPicker* format_ = nullptr;
};

} // namespace qv::audioeditor
