#pragma once
// The pages of the board the rail shows, one row each, identified by page id: a change that keeps the
// same pages in the same order is a dataChanged of the rows that differ; anything else resets the model.
#include <string>
#include <vector>

#include "platform/core/Uuid.h"
#include "shell/widgets/RowDiffModel.h"

namespace qv {

class ShowDocument;

struct PageRow {
    Uuid key;
    std::string name;
    bool selected = false;
    bool playlist = false;
    std::string text() const { return name; }
    friend bool operator==(const PageRow&, const PageRow&) = default;
};

class PageRowsModel : public RowDiffModel<PageRow> {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1, PlaylistRole };

    explicit PageRowsModel(const ShowDocument& document, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<PageRow> rowsFromStore() const;

    const ShowDocument& document_;
};

} // namespace qv
