#pragma once
// The recorder's takes as a list model, the delegate that draws each row (the audition button, the
// name over its date and size, "Board", "Stack" and reveal) and reports a press of its buttons, and the
// list that works them by keys as well. The rows are painted, not built of widgets: a relist changes only
// the rows that differ. Main thread.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/recorder/SystemAudioRecorder.h"

class QLabel;
class QPushButton;

namespace qv::recorderviews {

using RecordedTake = recorder::SystemAudioRecorder::RecordedTake;

class RecorderTakeModel final : public QAbstractListModel {
    Q_OBJECT
public:
    /// Qt::DisplayRole is the take's name; Qt::AccessibleDescriptionRole names the row's buttons in order.
    enum Role { detailRole = Qt::UserRole + 1, auditioningRole };

    explicit RecorderTakeModel(const recorder::SystemAudioRecorder& recorder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const RecordedTake& take(int row) const { return takes_[std::size_t(row)]; }

    /// The recorder's takes again: the rows that changed when the same files are listed in the same
    /// order, else the whole list.
    void syncTakes();
    /// The play or stop symbol of the rows whose audition began or ended.
    void syncAudition();

private:
    const recorder::SystemAudioRecorder& recorder_;
    std::vector<RecordedTake> takes_;
    std::optional<std::string> playing_;
};

class RecorderTakeDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { audition, board, stack, reveal };

    explicit RecorderTakeDelegate(QObject* parent = nullptr);
    ~RecorderTakeDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// Where `part` lies in a row whose item rectangle is `item`.
    QRect partRect(Part part, const QRect& item) const;

    /// The button the keys are on in the current row; ringed while the list has the focus and
    /// `setRingShown(true)`.
    Part keyPart() const { return keyPart_; }
    void setKeyPart(Part part) { keyPart_ = part; }
    void setRingShown(bool shown) { ringShown_ = shown; }

signals:
    /// A button of row `row` was clicked (pressed and released on it).
    void clicked(qv::recorderviews::RecorderTakeDelegate::Part part, int row);

private:
    struct Pointer {
        int row = -1;
        std::optional<Part> part;
        friend bool operator==(const Pointer&, const Pointer&) = default;
    };
    std::optional<Part> partAt(const QPoint& at, const QRect& item) const;
    QPushButton* face(Part part) const;

    // The buttons each part is drawn as and the labels the text is measured by, in the window's style;
    // never shown.
    std::unique_ptr<QPushButton> audition_, board_, stack_, reveal_;
    std::unique_ptr<QLabel> name_, detail_;
    Pointer hovered_, pressed_;
    Part keyPart_ = Part::audition;
    bool ringShown_ = false;
};

/// What a row's button does, as assistive tools announce it; the audition button's follows whether the
/// take plays.
QString takeActionName(RecorderTakeDelegate::Part part, bool auditioning);

/// The takes' list, drawn by its own delegate. Tab reaches it; Up, Down, Home, End and the page keys move
/// the current take; Left and Right move a ring across the row's buttons (audition first); Return, Enter
/// or Space presses the ringed one. The ring shows once the keys are used and goes at a click, so the
/// mouse sees the list as before.
class RecorderTakeView final : public QListView {
    Q_OBJECT
public:
    explicit RecorderTakeView(QWidget* parent = nullptr);
    RecorderTakeDelegate* delegate() const { return delegate_; }

signals:
    /// A button of row `row` was clicked or pressed by key.
    void partPressed(qv::recorderviews::RecorderTakeDelegate::Part part, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showRing(bool shown);

    RecorderTakeDelegate* delegate_ = nullptr;
};

} // namespace qv::recorderviews
