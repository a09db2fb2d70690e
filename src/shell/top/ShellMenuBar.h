#pragma once
// The row of drop-down menus inside the top chrome bar. Its menus are the application's own (built by the
// menu functions the application hands over in ShellParts), so the window's two menu bars never differ.
#include <QList>
#include <QWidget>

#include "shell/ShellParts.h"

class QMenu;

namespace qv {

class QVButton;

class ShellMenuBar : public QWidget {
    Q_OBJECT
public:
    ShellMenuBar(AppStore& store, const std::vector<ShellParts::MenuEntry>& entries, QWidget* parent = nullptr);

    /// The menus in order; each is built once and keeps itself current.
    const QList<QMenu*>& menus() const { return menus_; }
    const QList<QVButton*>& titles() const { return titles_; }

private:
    QList<QMenu*> menus_;
    QList<QVButton*> titles_;
};

} // namespace qv
