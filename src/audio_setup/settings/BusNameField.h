#pragma once
// The bus row's name field: a frameless field with the placeholder "Name" that hands the typed name to
// `commit` on Return and when it loses focus. While the operator types, a redraw leaves the text alone.
#include <QLineEdit>

#include <functional>

namespace qv::patch {

class BusNameField final : public QLineEdit {
    Q_OBJECT
public:
    using Commit = std::function<void(const QString& name)>;

    BusNameField(const QString& name, Commit commit, QWidget* parent = nullptr);

    /// The store's name for the bus; not taken while the field has focus.
    void setName(const QString& name);

private:
    Commit commit_;
};

} // namespace qv::patch
