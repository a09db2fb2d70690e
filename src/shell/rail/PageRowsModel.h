#pragma once
// The pages of the board the rail shows, one row each, identified by page id: a change that keeps the
// same pages in the same order is a dataChanged of the rows that differ; anything else resets the model.
#include <QAbstractListModel>

#include <string>
#include <vector>

#include "platform/core/Uuid.h"

namespace qv {

class ShowDocument;

class PageRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1, PlaylistRole };

    explicit PageRowsModel(const ShowDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        Uuid id;
        std::string name;
        bool selected = false;
        bool playlist = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> rowsFromStore() const;
    void refresh();

    const ShowDocument& document_;
    std::vector<Row> rows_;
};

} // namespace qv
