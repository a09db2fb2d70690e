#pragma once
// The "View layouts" sheet: the five built-in layouts (apply, save the current view as the operator's
// version, reset that version) and the operator's own layouts (apply, update, rename in place, delete at
// once), and a field to save the current view under a new name. Keeps no copy of the layouts: rows
// follow the store's list, matched by id, and a name field being typed in is never overwritten.
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "platform/core/Uuid.h"
#include "store/rules/ViewLayoutRules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class ShellState;
class ViewPrefs;

class ViewLayoutManager : public QWidget {
    Q_OBJECT
public:
    ViewLayoutManager(ViewPrefs& view, ShellState& shell, QWidget* parent = nullptr);

    struct BuiltInRow {
        std::string key;
        rules::OperatorLayout layout;
        QLabel* customized;
        QPushButton* apply;
        QPushButton* saveCurrent;
        QPushButton* reset;
    };
    struct UserRow {
        QWidget* row;
        QLineEdit* name;
        QPushButton* apply;
        QPushButton* update;
        QPushButton* remove;
    };
    const std::vector<BuiltInRow>& builtInRows() const { return builtIn_; }
    /// The operator's rows in list order.
    std::vector<const UserRow*> userRows() const;
    QLabel* emptyNote() const { return empty_; }
    QLineEdit* newNameField() const { return newName_; }
    QPushButton* saveCurrentViewButton() const { return saveNew_; }
    QPushButton* doneButton() const { return done_; }

private:
    void refresh();

    ViewPrefs& view_;
    ShellState& shell_;
    std::vector<BuiltInRow> builtIn_;
    std::vector<Uuid> order_;
    std::map<Uuid, UserRow> rows_;
    QVBoxLayout* userColumn_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QPushButton* saveNew_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace qv
