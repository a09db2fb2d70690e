// Help: updates and the built-in manual's articles.
#include <QAction>

#include "shell/menus/MenuBar.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

namespace {

// The closure keeps the article pointer and makes a string of it when the item is chosen, so pass
// a string literal.
void addArticle(QMenu* menu, const MenuServices& services, const QString& title, const char* article,
                const QKeySequence& shortcut = {}) {
    ShellState* shell = services.shell;
    addSheetCommand(menu, services, title, shortcut, ShellState::Sheet::showHelp, [shell, article] {
        // The article is set before the flag is raised, so whatever reacts to the flag already
        // finds the right id. With help already open, this line is what changes the article.
        shell->setHelpArticleId(std::string(article));
        shell->setShown(ShellState::Sheet::showHelp, true);
    });
}

} // namespace

QMenu* buildHelpMenu(const MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("&Help"), parent);
    // Decided once, when the menu is built: a check supplied to services later does not turn the
    // pending item into a working one.
    if (services.checkForUpdates) {
        QAction* check = menu->addAction(QStringLiteral("Check for Updates\u2026"));
        // The function is copied, so the item does not depend on services staying alive.
        QObject::connect(check, &QAction::triggered, menu, [run = services.checkForUpdates] { run(); });
    } else {
        addPending(menu, QStringLiteral("Check for Updates\u2026"));
    }
    menu->addSeparator();
    addArticle(menu, services, QObject::tr("Quorvales Help"), "home", menuShortcut(shortcut_keys::help));
    addArticle(menu, services, QObject::tr("Keyboard Cheatsheet"), "keyboard-cheatsheet");
    addArticle(menu, services, QObject::tr("Troubleshooting"), "troubleshoot-audio");
    addArticle(menu, services, QObject::tr("Glossary"), "ref-glossary");
    addArticle(menu, services, QObject::tr("About Quorvales"), "about");
    return menu;
}

} // namespace qv::shell
