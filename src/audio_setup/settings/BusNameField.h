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

    /// The store's name for the bus; not taken while the field has focus unless `evenWhileTyping` (the
    /// name the store kept after this field's own commit).
    void setName(const QString& name, bool evenWhileTyping = false);

    static constexpr int kMaxWidth = 180;

private:
    void fitToText();

    Commit commit_;
};

} // namespace qv::patch
