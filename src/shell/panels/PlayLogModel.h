#pragma once
// The show's play log as a list model, newest first. A fire adds rows at the top (and the store's limit
// drops them at the bottom) as row insertions and removals, so the view keeps its scroll position and
// selection; any other change of the log resets the model.
#include <QAbstractListModel>

#include <vector>

#include "model/PlayLogEntry.h"

namespace qv {

class ShowDocument;

class PlayLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TimeRole = Qt::UserRole + 1, PlaceRole, TitleRole, DurationRole };

    explicit PlayLogModel(const ShowDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// The fire time in the locale's standard time style with seconds, without the date.
    static QString timeText(const Date& when);
    /// "[letter/page]", unescaped.
    static QString placeText(const PlayLogEntry& entry);

private:
    void refresh();

    const ShowDocument& document_;
    std::vector<PlayLogEntry> rows_;
};

} // namespace qv
