#pragma once
// A channel's header cell at the left of its lane: the name (edited in place), the mute and solo flags,
// the dynamics badge, the level readout, the pan and the volume fader. Every control answers at once from
// its own copy of the value and hands the change to the channel updates; the copies follow the session
// whenever it changes (undo, the strip, another control). Files dropped on the cell land on its channel
// at the playhead.
#include "audio_editor/views/MiniDawWindowParts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QLabel;

namespace qv {
class ProfessionalFader;
struct MiniDawTrack;
} // namespace qv

namespace qv::audioeditor {

class EditorGrabSlider;

/// The editable channel name: every keystroke is stored, Return stores the text as it stands (even
/// unchanged), Escape goes back to the name the editing began with. A new name from the model replaces
/// the text when they differ. An empty name is a name like any other; the field then shows "Name".
class LaneNameField : public QLineEdit {
    Q_OBJECT
public:
    LaneNameField(std::function<void(const QString&)> commit, QWidget* parent = nullptr);

    /// The model's name.
    void setName(const QString& name);
    const QString& name() const { return name_; }

protected:
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void finish();

    QString name_;
    /// The name when the editing began, for Escape.
    QString before_;
    bool editing_ = false;
    std::function<void(const QString&)> commit_;
};

/// The small "M" / "S" toggle: a click shows the new state before the owner hears of it; the model's
/// value, handed back in, is what the button then shows.
class LaneFlagButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 22;
    static constexpr int kHeight = 20;

    LaneFlagButton(const QString& title, QColor color, std::function<void()> toggle, QWidget* parent = nullptr);

    bool lit() const { return lit_; }
    /// The model's value.
    void setOn(bool on);
    /// The fill and text colours as drawn now.
    QColor fill() const;
    QColor textColor() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    std::function<void()> toggle_;
    bool lit_ = false;
};

class MiniDawTrackHeaderCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadX = 8;
    static constexpr int kPadY = 4;
    static constexpr int kColumnSpacing = 6;

    MiniDawTrackHeaderCell(MiniDawEditorState& state, const MiniDawWindowParts& parts, int index,
                           QWidget* parent = nullptr);

    /// Shows the channel at row height `rowH`.
    void refresh(double rowH);

    int index() const { return index_; }
    bool selected() const;
    bool compact() const;

    LaneNameField* nameField() const { return name_; }
    LaneFlagButton* muteButton() const { return mute_; }
    LaneFlagButton* soloButton() const { return solo_; }
    QLabel* dynamicsBadge() const { return dyn_; }
    QLabel* levelReadout() const { return level_; }
    EditorGrabSlider* panSlider() const { return pan_; }
    ProfessionalFader* fader() const { return fader_; }

    /// Whether the "DYN" badge shows for these dynamics: a section on, or a make-up gain beyond 0.05 dB.
    static bool dynamicsEngaged(const MiniDawTrack& track);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const MiniDawTrack* track() const;
    void select();
    void place();

    MiniDawEditorState& state_;
    const MiniDawWindowParts& parts_;
    int index_;
    double rowH_ = 100;
    LaneNameField* name_;
    LaneFlagButton* mute_;
    LaneFlagButton* solo_;
    QLabel* dyn_;
    QLabel* level_;
    EditorGrabSlider* pan_;
    ProfessionalFader* fader_;
};

} // namespace qv::audioeditor
