/*
 * Builds the menus once, in the constructor, and gives each a title button that pops it up. Menus
 * and buttons are children of the bar and go with it.
 */
#include "shell/top/ShellMenuBar.h"

#include <QHBoxLayout>
#include <QMenu>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/ShellMenus.h"

namespace qv {

ShellMenuBar::ShellMenuBar(const shell::MenuServices& services, QWidget* parent) : QWidget(parent) {
    setObjectName("ShellMenuBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    for (QMenu* menu : ShellMenus::all(services, this)) {
        auto* title = new QVButton(menu->title(), this);
        title->setLabelFont(QVFonts::system(12, QFont::Medium));
        title->setPadding(QMargins(8, 0, 8, 0));
        title->setFixedFrame(QSize(0, 28));
        QVButton::Look look;
        look.foreground = QVChrome::text;
        look.radius = 6;
        title->setLook(look);
        // The position is worked out at each click, so the menu opens 2 px under the button
        // wherever the bar is by then.
        connect(title, &QAbstractButton::clicked, menu,
                [title, menu] { menu->popup(title->mapToGlobal(QPoint(0, title->height() + 2))); });
        row->addWidget(title);
        // Both lists grow in the same pass, so one index names a menu and its button.
        menus_.append(menu);
        titles_.append(title);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

} // namespace qv
