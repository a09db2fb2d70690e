// The operator manual against the program: every menu path it names ("File → New Blank Show", "Stage ▸
// Edit DSM…", submenus too) is an item of the menus the program builds, so an operator following the
// manual finds each command where it says.
#include <QRegularExpression>

#include "AppTestSupport.h"
#include "help/HelpCatalog.h"

namespace qv::test {
namespace {

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

bool endsWord(const QString& text, qsizetype at) { return at >= text.size() || !text.at(at).isLetterOrNumber(); }

/// Whether `rest` starts with an item of `menu` (the longest that fits), and after a submenu's title and a
/// further arrow, with one of its items in turn.
bool namesItem(QMenu* menu, const QString& rest) {
    static const QRegularExpression arrow(QStringLiteral("^\\s*(→|▸)\\s*"));
    for (QAction* a : menu->actions()) {
        const QString title = plain(a->text());
        if (a->isSeparator() || title.isEmpty() || !rest.startsWith(title) || !endsWord(rest, title.size())) continue;
        const QString after = rest.mid(title.size());
        const auto next = arrow.match(after);
        if (a->menu() && next.hasMatch()) {
            if (namesItem(a->menu(), after.mid(next.capturedLength()))) return true;
            continue;
        }
        return true;
    }
    return false;
}

TEST(Manual, EveryMenuPathItNamesIsInTheProgramsMenus) {
    ProgramSceneRig rig;
    rig.start();
    QStringList menus;
    for (QAction* a : rig.window().menuBar()->actions())
        if (a->menu()) menus << plain(a->text());
    const QRegularExpression path(QStringLiteral("\\b(%1)\\s*(→|▸)\\s*").arg(menus.join(QLatin1Char('|'))));
    // The spill from the stacks to the board (the Show Ops setting) goes by this name; it is no menu path.
    const QString spill = QStringLiteral("Stacks → Board");
    int paths = 0;
    for (const HelpArticle& article : HelpCatalog::articles()) {
        QStringList texts{article.title, article.summary};
        for (const HelpBlock& block : article.blocks)
            texts << block.searchText();
        for (const QString& text : texts)
            for (auto it = path.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const QString rest = text.mid(m.capturedEnd());
                if (text.mid(m.capturedStart()).startsWith(spill)) continue;
                ++paths;
                EXPECT_TRUE(namesItem(rig.menu(m.captured(1)), rest))
                    << article.id.toStdString() << ": " << text.mid(m.capturedStart(), 60).toStdString();
            }
    }
    EXPECT_GT(paths, 15) << "the manual's menu paths were read";
}

} // namespace
} // namespace qv::test
