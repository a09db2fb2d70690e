#pragma once
// The row of drop-down menus inside the top chrome bar: File, Edit, Show, Stage, View and Tools, each a
// title button that drops its menu (ShellMenus) down below it.
#include <QList>
#include <QWidget>

class QMenu;

namespace qv::shell {
struct MenuServices;
}

namespace qv {

class QVButton;

class ShellMenuBar : public QWidget {
    Q_OBJECT
public:
    explicit ShellMenuBar(const shell::MenuServices& services, QWidget* parent = nullptr);

    /// The menus in order; each is built once and keeps itself current.
    const QList<QMenu*>& menus() const { return menus_; }
    const QList<QVButton*>& titles() const { return titles_; }

private:
    QList<QMenu*> menus_;
    QList<QVButton*> titles_;
};

} // namespace qv
