#pragma once
// The recorder's takes as a list model, and the delegate that draws each row (the audition button, the
// name over its date and size, "Board", "Stack" and reveal) and reports a press of its buttons. The rows
// are painted, not built of widgets: a relist changes only the rows that differ. Main thread.
#include <QAbstractListModel>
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
    /// Qt::DisplayRole is the take's name.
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
};

} // namespace qv::recorderviews
