// The operator manual against the program, gesture by gesture: every right-click it names opens a menu
// that holds the items it lists, every double-click, drag, drop and hold it names is one the program
// answers (tried on the real widgets), every "Settings → Pane → Control" is a pane of the hub holding
// that control, and the companion's abilities are routes of the LAN interface. A gesture the manual
// names in words this test does not know fails, so a new sentence is checked before it ships.
#include <QAbstractButton>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <functional>
#include <map>
#include <set>

#include "AppTestSupport.h"
#include "board/grid/PadGridView.h"
#include "board/inspector/RightInspector.h"
#include "board/stage/CenterStage.h"
#include "board/stage/HeroClockCells.h"
#include "board/stage/StageHero.h"
#include "editors/trim/TrimEditorCore.h"
#include "engine/views/RealWaveformView.h"
#include "help/HelpCatalog.h"
#include "model/SettingsPane.h"
#include "platform/remote/RemoteApiCatalog.h"
#include "platform/remote/RemoteCommand.h"
#include "settings/SettingsHub.h"
#include "shell/SizeDragHandle.h"
#include "shell/rail/RailMenus.h"
#include "store/clocks/Clocks.h"
#include "store/command/ShowCommand.h"
#include "store/playback/BoardMoveMode.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace manual_gestures {
namespace {

using Sheet = ShellState::Sheet;

/// One sentence-sized piece of the manual: a paragraph, a list item, a callout, a table row (cells
/// joined by " — "), a shortcut ("keys → action"), a badge line or a flow step ("label → detail").
struct Piece {
    QString article;
    QString text;
};

// Walks the help catalog and turns each block into pieces in reading order. A block holds one
// kind, so at most one of the branches below applies; a kind without a branch, such as Heading2,
// adds nothing.
QList<Piece> manualPieces() {
    QList<Piece> pieces;
    for (const HelpArticle& article : HelpCatalog::articles()) {
        const auto add = [&](const QString& text) { pieces.push_back({article.id, text}); };
        add(article.summary);
        for (const HelpBlock& block : article.blocks) {
            if (const auto* p = block.as<HelpBlock::Paragraph>()) add(p->text);
            if (const auto* b = block.as<HelpBlock::Bullets>())
                for (const QString& item : b->items)
                    add(item);
            if (const auto* n = block.as<HelpBlock::Numbered>())
                for (const QString& item : n->items)
                    add(item);
            if (const auto* c = block.as<HelpBlock::Callout>()) add(c->text);
            // The dash between cells matters later: namedItems stops at it, so the items listed in
            // one cell do not run on into the next.
            if (const auto* t = block.as<HelpBlock::Table>())
                for (const QStringList& row : t->rows)
                    add(row.join(QStringLiteral(" — ")));
            if (const auto* s = block.as<HelpBlock::Shortcuts>())
                for (const HelpShortcut& pair : s->pairs)
                    add(pair.keys + QStringLiteral(" → ") + pair.action);
            if (const auto* cards = block.as<HelpBlock::BadgeInfographic>())
                for (const HelpBadgeCard& card : cards->cards)
                    for (const QString& line : card.lines)
                        add(line);
            if (const auto* flow = block.as<HelpBlock::FlowInfographic>())
                for (const auto& step : flow->steps)
                    add(step.label + QStringLiteral(" → ") + step.detail);
        }
    }
    return pieces;
}

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

// Whether a word stops at `at`, so that a prefix match covers whole words: "Loop" ends a word in
// "Loop · Off" at 4 but not in "Looping". The size test comes first, since at() must not be called
// past the end.
bool endsWord(const QString& text, qsizetype at) { return at >= text.size() || !text.at(at).isLetterOrNumber(); }

/// Whether `named` begins with the text of one of the menu's items (a submenu by its title).
bool menuHolds(QMenu* menu, const QString& named) {
    for (QAction* a : menu->actions()) {
        const QString title = plain(a->menu() ? a->menu()->title() : a->text());
        if (a->isSeparator() || title.isEmpty()) continue;
        // "Rename… to change the title" names "Rename…"; "Loop" names "Loop · Off".
        if (named.startsWith(title) && endsWord(named, title.size())) return true;
        if (title.startsWith(named) && endsWord(title, named.size())) return true;
    }
    return false;
}

/// The items a path names after its arrow: up to the sentence's end (or a further arrow), split at
/// " · ", ", ", " or " and " / ".
QStringList namedItems(QString rest) {
    // A full stop ends the list only before a space or at the end of the text, so one inside a
    // number does not. "Rename… · Color or Loop. Then press GO" is cut to "Rename… · Color or
    // Loop" and gives three items: "Rename…", "Color" and "Loop".
    static const QRegularExpression end(QStringLiteral("( → |\\. |\\.$|;| — |\\))"));
    if (const auto m = end.match(rest); m.hasMatch()) rest = rest.left(m.capturedStart());
    static const QRegularExpression split(QStringLiteral(" · |, | or | / "));
    QStringList items;
    for (QString item : rest.split(split, Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (!item.isEmpty()) items << item;
    }
    return items;
}

/// Every text a pane shows on its controls and labels ("&&" read as the "&" it draws).
QStringList controlTexts(QWidget* root) {
    QStringList texts;
    for (auto* b : root->findChildren<QAbstractButton*>())
        texts << b->text().replace(QStringLiteral("&&"), "&");
    for (auto* l : root->findChildren<QLabel*>())
        texts << l->text().replace(QStringLiteral("&&"), "&");
    return texts;
}

/// The scene the manual is tried on: the program's own window with the demo board on screen.
struct ManualGestures : ::testing::Test {
    // Shows the window at a fixed size before the grid is read, then picks the first sound pad
    // with a file and the first empty slot as the tiles the gestures are tried on. Only the filled
    // pad is required; `empty` may stay -1, so the checks that need it assert it themselves.
    void SetUp() override {
        r.start();
        r.window().resize(1280, 800);
        r.window().show();
        QCoreApplication::processEvents();
        grid = r.window().findChild<PadGridView*>();
        ASSERT_TRUE(grid);
        grid->refresh();
        for (int i = 0; i < grid->tileCount(); ++i) {
            const SoundButton& pad = grid->padAt(i);
            if (filled < 0 && hasFile(pad) && pad.kind == ButtonKind::sound) filled = i;
            if (empty < 0 && grid->lookAt(i).isEmptySlot) empty = i;
        }
        ASSERT_GE(filled, 0);
    }
    AppStore& store() { return r.store(); }
    QPoint centreOf(int tile) const { return grid->tileRect(tile).center().toPoint(); }

    /// The context menu the program opens on `target` ("pad", "page", "board letter", "game clock").
    std::unique_ptr<QMenu> menuOn(const QString& target) {
        // The page and board menus are for index 0 and the pad menu for the filled tile. The
        // caller owns the menu, so the ones built here get no parent that would delete it too. A
        // target not listed gives null.
        if (target == "page")
            return std::unique_ptr<QMenu>(rail::pageMenu(store().document(), store().editing(), store(), 0, nullptr));
        if (target == "board letter") return std::unique_ptr<QMenu>(rail::boardMenu(store().editing(), 0, nullptr));
        if (target == "game clock")
            return std::unique_ptr<QMenu>(gameClockContextMenu(store().clocks(), store().document(), store().playback(),
                                                               store().shell(), nullptr));
        if (target == "pad") return std::unique_ptr<QMenu>(grid->contextMenuFor(filled));
        return nullptr;
    }

    ProgramSceneRig r;
    PadGridView* grid = nullptr;
    // Tile indexes in the grid, -1 until set-up finds one. The move check also uses them as
    // positions in the current page's buttons, so both have to follow the same order.
    int filled = -1, empty = -1;
};

// Reads each right-click out of the text twice: once as the bare word and once as a full path with
// a target, an arrow and items. Each path is tried on the menu the program builds for that target.
// "Right-click a page → Rename… · Delete" captures "page" and checks two items on the page menu.
TEST_F(ManualGestures, EveryRightClickOpensAMenuWithTheItemsItNames) {
    // "Right-click [a|the] [target] [in the stage hero] → items"; no target is the pad the article is about.
    static const QRegularExpression gesture(
        QStringLiteral(
            "right-click(?: (?:a|the))?(?: (pad|page|board letter|game clock))?(?: in the stage hero)?\\s*→\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression any(QStringLiteral("right-click"), QRegularExpression::CaseInsensitiveOption);
    int paths = 0;
    for (const Piece& piece : manualPieces()) {
        const int named = int(piece.text.count(any));
        int read = 0;
        for (auto it = gesture.globalMatch(piece.text); it.hasNext();) {
            const auto m = it.next();
            ++read;
            const QString target = m.captured(1).isEmpty() ? QStringLiteral("pad") : m.captured(1).toLower();
            const auto menu = menuOn(target);
            ASSERT_TRUE(menu) << target.toStdString();
            const QStringList items = namedItems(piece.text.mid(m.capturedEnd()));
            EXPECT_FALSE(items.isEmpty()) << piece.text.toStdString();
            for (const QString& item : items) {
                ++paths;
                EXPECT_TRUE(menuHolds(menu.get(), item))
                    << piece.article.toStdString() << ": the " << target.toStdString() << " menu has no “"
                    << item.toStdString() << "” (" << piece.text.toStdString() << ")";
            }
        }
        // The two counts must agree for each piece. A right-click with no arrow after it counts in
        // `named` but not in `read`, 1 against 0, and fails here instead of being passed over.
        EXPECT_EQ(read, named) << piece.article.toStdString()
                               << ": a right-click without its menu path: " << piece.text.toStdString();
    }
    // Keeps the loop from passing on nothing: if the wording changed and no path matched, the item
    // checks above would be skipped.
    EXPECT_GT(paths, 12) << "the manual's right-clicks were read";
}

TEST_F(ManualGestures, TheMenusNamedByRightClickDoWhatTheManualSays) {
    // Rename… asks through the store's prompter and renames the pad it was opened on.
    const SoundButton pad = grid->padAt(filled);
    // One answer with two fields, title and subtitle, queued before the item is triggered. The
    // spaces after "Intro" are there to be trimmed: the title is expected back without them.
    r.prompter->textsAnswers.push_back(std::vector<std::string>{"Intro  ", "Walk-in"});
    const auto menu = menuOn("pad");
    QAction* rename = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Rename…")) rename = a;
    ASSERT_TRUE(rename);
    rename->trigger();
    ASSERT_EQ(r.prompter->textsAsked.size(), 1u);
    EXPECT_EQ(r.prompter->textsAsked[0].title, "Rename pad");
    // `pad` is a copy made before the rename, so it still has the old title the prompt should
    // start from.
    EXPECT_EQ(r.prompter->textsAsked[0].text, pad.title);
    EXPECT_EQ(store().playback().selectedButtonId(), pad.id);
    EXPECT_EQ(store().document().show().button(pad.id)->title, "Intro");
    EXPECT_EQ(store().document().show().button(pad.id)->subtitle, "Walk-in");
    EXPECT_EQ(store().shell().statusMessage(), "Renamed · Intro");
}

/// What a claim about a double-click, drag, drop or hold covers, and how the program is tried on it.
struct Claim {
    const char* name;
    QRegularExpression words;
    // Gets the fixture as an argument because the claims are built outside any test; it changes
    // the scene, and later claims run on what it leaves.
    std::function<void(ManualGestures&)> tryIt;
};

QRegularExpression words(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
}

QMimeData* filesMime(const std::vector<std::filesystem::path>& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(p.string()));
    mime->setUrls(urls);
    return mime;
}

/// Drops the files on the tile as the file manager would; whether the grid took the drag and the drop.
bool dropOn(PadGridView& grid, int tile, const std::vector<std::filesystem::path>& paths) {
    const QPoint at = grid.tileRect(tile).center().toPoint();
    // Neither event takes ownership of the data, so it is held here until both have been handled.
    std::unique_ptr<QMimeData> mime(filesMime(paths));
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &enter);
    // A widget that refuses the drag gets no drop from Qt, so none is sent here either.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &drop);
    return drop.isAccepted();
}

// Drives the trim editor's core with made-up pointer positions and times, no widget needed. Three
// gestures follow on the same core, so each starts from the values the one before left: mark-in is
// moved from 1 to 2, then the fade-in is lengthened, then a point is added.
void dragMarksAndHandles(bool studio) {
    TrimValues values{1, 9, 1, 1, std::nullopt};
    TrimEditorCore core(10, values, studio);
    core.setViewSize(600, 200);
    core.appear();
    const double y = 100;
    // A mark follows the pointer.
    core.press({core.xFor(1), y}, 0);
    EXPECT_EQ(core.drag().kind, TrimEditorCore::Target::Kind::markIn) << "studio " << studio;
    core.moveTo({core.xFor(2), y});
    core.release({core.xFor(2), y}, false, 0.2);
    EXPECT_NEAR(core.values().markIn, 2, 0.05) << "studio " << studio;
    // A fade handle lengthens its fade.
    core.setMode(TrimEditorCore::EditMode::fades);
    const auto points = core.resolvedPoints();
    double handle = -1;
    // Searches the 600 by 200 view for a spot where the fade-in handle can be grabbed, so the test
    // does not depend on where it is drawn. Setting `handle` ends both loops, since each runs only
    // while it is negative; the drag therefore happens once.
    for (double x = 0; x < 600 && handle < 0; x += 1)
        for (double hy = 0; hy < 200 && handle < 0; hy += 2)
            if (core.fadeHandleZone({x, hy}, points).kind == TrimEditorCore::Target::Kind::fadeIn) {
                handle = x;
                core.press({x, hy}, 1);
                core.moveTo({x + 40, hy});
                core.release({x + 40, hy}, false, 1.2);
            }
    ASSERT_GE(handle, 0) << "studio " << studio << ": no fade-in handle to grab";
    EXPECT_GT(core.values().fadeIn, 1.0) << "studio " << studio;
    // A double-click adds an envelope point; held on and dragged, it moves the point.
    const std::size_t before = core.resolvedPoints().size();
    // Time 5.5 is well past the mark-in, now near 2. The two presses come 0.2 apart, at 5 and 5.2,
    // close enough to count as a double-click, and the second is held while it moves 30 pixels.
    const QPointF spot{core.xFor(5.5), core.yForLevel(0.5)};
    const QPointF to{spot.x() + 30, spot.y()};
    core.press(spot, 5);
    core.release(spot, false, 5.05);
    core.press(spot, 5.2);
    core.moveTo(to);
    core.release(to, false, 5.4);
    // Exactly one point more: the drag has to move the new point and not leave a second one
    // behind.
    ASSERT_EQ(core.resolvedPoints().size(), before + 1) << "studio " << studio;
    bool moved = false;
    for (const auto& p : core.resolvedPoints())
        moved |= std::abs(p.time - core.timeFor(to.x())) < 0.05;
    EXPECT_TRUE(moved) << "studio " << studio;
}

// The table behind the gesture test: each row joins the wording the manual uses with a check on
// the program. The checks run in table order on one fixture, so each has to leave it fit for the
// next: the studio sheet is closed and playback is stopped, and the move check reads the file path
// afresh because the drop check has replaced the cue.
std::vector<Claim> claims() {
    return {
        {"double-click the stage hero's waveform opens the Waveform Studio",
         words("double-click(?: the)? (?:stage hero’s waveform|stage waveform|waveform|stage wave)"),
         [](ManualGestures& t) {
             auto* stage = t.r.window().findChild<CenterStage*>();
             ASSERT_TRUE(stage);
             t.store().playback().setSelectedButtonId(t.grid->padAt(t.filled).id);
             t.store().playback().nowPlaying().refreshBroadcastWaveform();
             QCoreApplication::processEvents();
             RealWaveformView* wave = stage->hero()->waveform();
             ASSERT_TRUE(wave->isVisible());
             QTest::mouseDClick(wave, Qt::LeftButton, {}, wave->rect().center());
             QCoreApplication::processEvents();
             ASSERT_TRUE(t.store().shell().waveformStudioButton());
             EXPECT_EQ(t.store().shell().waveformStudioButton()->id, t.grid->padAt(t.filled).id);
             t.store().shell().setShown(Sheet::showWaveformStudio, false);
         }},
        {"a file or a folder dropped from the file manager onto a pad",
         words("\\b(?:drag|drop)\\s+(?:a |the )?(?:audio files|audio|files?|folder)\\b(?![^.;]*library)[^.;]*?"
               "\\b(?:onto|on|here)\\b"),
         [](ManualGestures& t) {
             TempFolder folder;
             std::filesystem::create_directories(folder / "Spill");
             writeWav(folder / "Spill" / "horn.wav", {std::vector<float>(4800, 0.2f)}, 48000, 16);
             writeWav(folder / "drop.wav", {std::vector<float>(4800, 0.2f)}, 48000, 16);
             const Uuid target = t.grid->padAt(t.filled).id;
             // Dropping on a pad that already has a cue asks before replacing it, so the answer
             // has to be waiting before the drop is sent.
             t.r.prompter->alertAnswers.push_back("Replace");
             EXPECT_TRUE(dropOn(*t.grid, t.filled, {folder / "drop.wav"})) << "a file";
             // The pad may change only after the drop returns, so the title is polled for up to 5
             // seconds. It is the file's name without its extension: drop.wav gives "drop".
             QTRY_VERIFY_WITH_TIMEOUT(t.store().document().show().button(target)->title == "drop", 5000);
             ASSERT_GE(t.empty, 0);
             EXPECT_TRUE(dropOn(*t.grid, t.empty, {folder / "Spill"})) << "a folder";
         }},
        {"hold a pad about a second, then drag it to another slot",
         words("(?:press and )?\\bhold(?:ing)?(?:-drag| and drag\\w*)?\\b[^.;]*|\\bdrag it\\b|release to drop|"
               "^drag → hover another pad|^drop → move"),
         [](ManualGestures& t) {
             ASSERT_GE(t.empty, 0);
             const Uuid pad = t.grid->padAt(t.filled).id;
             const Uuid slot = t.grid->padAt(t.empty).id;
             t.grid->refresh();
             const auto file = t.store().document().show().button(pad)->filePath;
             QTest::mousePress(t.grid, Qt::LeftButton, {}, t.centreOf(t.filled));
             // A hold needs time to arm. The button stays down while the move mode is polled for
             // up to 3 seconds, and moving earlier would not be a hold.
             QTRY_VERIFY_WITH_TIMEOUT(t.store().playback().boardMove().boardMoveSourceId() == pad, 3000);
             const QPoint to = t.centreOf(t.empty);
             // Built by hand to state the buttons exactly: none changed, left still held. That is
             // how Qt reports a move in the middle of a drag.
             QMouseEvent move(QEvent::MouseMove, QPointF(to), t.grid->mapToGlobal(QPointF(to)), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(t.grid, &move);
             QTest::mouseRelease(t.grid, Qt::LeftButton, {}, to);
             QCoreApplication::processEvents();
             // The cue moves; the slots keep their own ids.
             const auto buttons = t.store().document().currentPage().buttons;
             EXPECT_EQ(buttons[std::size_t(t.empty)].filePath, file) << "the cue sits in the slot it was dropped on";
             // The source has to end up empty, which tells a move from a copy.
             EXPECT_FALSE(hasFile(buttons[std::size_t(t.filled)]));
             t.grid->refresh();
             // While something plays, a hold arms no move: the manual says to stop first.
             t.store().perform(ShowCommand::fire(slot));
             QCoreApplication::processEvents();
             const int at = t.grid->indexOf(slot);
             QTest::mousePress(t.grid, Qt::LeftButton, {}, t.centreOf(at));
             EXPECT_EQ(t.store().shell().statusMessage(), "Stop active playback before moving cues");
             QTest::mouseRelease(t.grid, Qt::LeftButton, {}, t.centreOf(at));
             t.store().perform(ShowCommand::stopAll(true));
         }},
        {"drag the handle under the stage hero to collapse it, and again to expand it",
         words("drag the handle under the hero[^.]*"),
         [](ManualGestures& t) {
             auto* stage = t.r.window().findChild<CenterStage*>();
             ASSERT_TRUE(stage);
             SizeDragHandle* handle = stage->heroHandle();
             ASSERT_TRUE(handle && handle->isVisible());
             // Drags from the handle's middle in four equal moves, as a pointer passes through
             // places on its way: for -300 they are -75, -150, -225 and -300. Positions are in the
             // handle's own coordinates, and negative is up.
             const auto dragBy = [&](int dy) {
                 const QPoint from = handle->rect().center();
                 QTest::mousePress(handle, Qt::LeftButton, {}, from);
                 for (int step = 1; step <= 4; ++step) {
                     const QPoint at = from + QPoint(0, dy * step / 4);
                     QMouseEvent move(QEvent::MouseMove, QPointF(at), handle->mapToGlobal(QPointF(at)), Qt::NoButton,
                                      Qt::LeftButton, Qt::NoModifier);
                     QCoreApplication::sendEvent(handle, &move);
                 }
                 QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, dy));
                 QCoreApplication::processEvents();
             };
             dragBy(-300);
             EXPECT_TRUE(stage->hero()->collapsed());
             dragBy(300);
             EXPECT_FALSE(stage->hero()->collapsed());
         }},
        {"drag the marks and fade handles; double-click to add an envelope point, drag to move it",
         words(
             "drag (?:the markers|mark in and mark out|the fade handles)|double-click to add a point, drag to move it"),
         [](ManualGestures&) {
             dragMarksAndHandles(false);
             dragMarksAndHandles(true);
         }},
    };
}

// Works in two passes. The first finds gesture words in the manual and requires a claim that
// covers each one; the second tries every claim on the program. Together they fail when the manual
// names something new, when it drops something claimed, and when the program stops answering.
TEST_F(ManualGestures, EveryDoubleClickDragDropAndHoldIsOneTheProgramAnswers) {
    // Gesture words; "hold" only where a pad or a second follows (a pad "holds one cue" is no gesture).
    static const QRegularExpression gesture(
        QStringLiteral("\\b(?:double-click|drag\\w*|drop\\w*|hold-drag)\\b|\\bhold(?:ing)?\\b(?=.{0,24}(?:pad|~1s|"
                       "second|drag))"),
        QRegularExpression::CaseInsensitiveOption);
    const std::vector<Claim> all = claims();
    std::set<std::size_t> used;
    for (const Piece& piece : manualPieces()) {
        for (auto it = gesture.globalMatch(piece.text); it.hasNext();) {
            const auto g = it.next();
            bool covered = false;
            for (std::size_t c = 0; c < all.size() && !covered; ++c)
                for (auto m = all[c].words.globalMatch(piece.text); m.hasNext() && !covered;) {
                    const auto hit = m.next();
                    // The claim's match must enclose the gesture word. In "Drag the fade handles"
                    // the word is at 0 to 4 and the claim's match runs from 0 to 21, so it is
                    // covered; a match elsewhere in the same text is not enough.
                    if (hit.capturedStart() <= g.capturedStart() && g.capturedEnd() <= hit.capturedEnd()) {
                        covered = true;
                        used.insert(c);
                    }
                }
            EXPECT_TRUE(covered) << piece.article.toStdString() << ": “" << g.captured().toStdString()
                                 << "” is a gesture the program is not known to answer: " << piece.text.toStdString();
        }
    }
    for (std::size_t c = 0; c < all.size(); ++c) {
        SCOPED_TRACE(all[c].name);
        EXPECT_TRUE(used.count(c)) << "the manual no longer names it";
        all[c].tryIt(*this);
    }
}

// Reads every "Settings → " in the manual, works out which pane follows, and, where another arrow
// comes after it, looks for the named control among the texts that pane really shows.
TEST_F(ManualGestures, EverySettingsPathIsAPaneHoldingTheControlItNames) {
    static const QRegularExpression path(QStringLiteral("Settings → "));
    // Texts by pane, filled on first use, so a pane named many times is opened once. If the hub
    // cannot be found an empty list is kept, and the controls named for that pane fail.
    std::map<SettingsPane, QStringList> shown;
    const auto textsOf = [&](SettingsPane pane) -> const QStringList& {
        if (!shown.count(pane)) {
            store().shell().openSettings(pane);
            QCoreApplication::processEvents();
            QDialog* sheet = r.window().sheet(Sheet::showSetup);
            auto* hub = sheet ? sheet->findChild<SettingsHub*>() : nullptr;
            shown[pane] = hub ? controlTexts(hub->detailView()) : QStringList{};
        }
        return shown[pane];
    };
    int paths = 0;
    for (const Piece& piece : manualPieces())
        for (auto it = path.globalMatch(piece.text); it.hasNext();) {
            const QString rest = piece.text.mid(it.next().capturedEnd());
            std::optional<SettingsPane> pane;
            qsizetype longest = 0;
            for (SettingsPane p : settings_pane::allCases) {
                const QString title =
                    QString::fromUtf8(settings_pane::title(p).data(), qsizetype(settings_pane::title(p).size()));
                // The longest title that ends at a word's end wins. Were there panes "Audio" and
                // "Audio Output", the text "Audio Output → Device" would fit both, and the second
                // must be taken so that the arrow comes right after it.
                if (title.size() > longest && rest.startsWith(title) && endsWord(rest, title.size())) {
                    pane = p;
                    longest = title.size();
                }
            }
            ++paths;
            ASSERT_TRUE(pane) << piece.article.toStdString() << ": no pane “" << rest.left(30).toStdString() << "”";
            static const QRegularExpression deeper(QStringLiteral("^ → "));
            const QString after = rest.mid(longest);
            if (!deeper.match(after).hasMatch()) continue;
            // mid(3) skips the arrow and its two spaces. value(0) gives an empty string when no
            // item follows, and that matches no text, so the check fails instead of reading past
            // the list.
            const QString control = namedItems(after.mid(3)).value(0);
            bool found = false;
            // The manual's words may run on after the control's name, so the shown text has to be
            // the prefix. Empty texts are left out, as every string starts with one.
            for (const QString& text : textsOf(*pane))
                found |= !text.isEmpty() && control.startsWith(text);
            EXPECT_TRUE(found) << piece.article.toStdString() << ": the pane shows no “" << control.toStdString()
                               << "”";
        }
    EXPECT_GT(paths, 20) << "the manual's settings paths were read";
}

// Checks four separate promises of the manual in one scene: the library's buttons, where the Cue
// Editor opens, where a hotkey is set, and what the companion can do. Each sheet or workspace
// opened on the way is closed or switched back before the next part.
TEST_F(ManualGestures, TheNamedControlsAndTheCompanionsAbilitiesExist) {
    // The library's buttons the manual tells the operator to press.
    store().shell().setShown(Sheet::showLibrary, true);
    QCoreApplication::processEvents();
    QDialog* library = r.window().sheet(Sheet::showLibrary);
    ASSERT_TRUE(library);
    QStringList buttons;
    for (auto* b : library->findChildren<QPushButton*>())
        buttons << b->text();
    for (const Piece& piece : manualPieces())
        for (const char* name : {"Add to Page", "Add All in Folder"})
            if (piece.text.contains(QString::fromUtf8(name))) {
                EXPECT_TRUE(buttons.contains(name)) << name;
            }
    store().shell().setShown(Sheet::showLibrary, false);

    // The Cue Editor opens where the manual says, firing nothing: the inspector's button on the selected pad.
    bool inspectorNamed = false;
    for (const Piece& piece : manualPieces())
        inspectorNamed |= piece.text.contains(QStringLiteral("inspector’s Cue Editor button"));
    EXPECT_TRUE(inspectorNamed);
    auto* inspector = r.window().findChild<RightInspector*>();
    ASSERT_TRUE(inspector);
    const Uuid pad = grid->padAt(filled).id;
    store().playback().setSelectedButtonId(pad);
    QCoreApplication::processEvents();
    inspector->cueEditorButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store().shell().isShown(Sheet::showAEM));
    ASSERT_TRUE(store().shell().editingButton());
    EXPECT_EQ(store().shell().editingButton()->id, pad);
    EXPECT_FALSE(store().engine().isPlaying()) << "opening the editor fires nothing";
    store().shell().setShown(Sheet::showAEM, false);

    // A hotkey is set where the manual says: the stack step inspector has the field.
    bool hotkeyPlaceNamed = false;
    for (const Piece& piece : manualPieces()) {
        static const QRegularExpression setting(QStringLiteral("hotkey[^.]*\\b(?:is set|set it|give)|give[^.]*hotkey"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Within one sentence, "hotkey" with "is set", "set it" or "give" counts as telling where
        // to set one; each such text must also carry the exact phrase checked below.
        if (!setting.match(piece.text).hasMatch()) continue;
        hotkeyPlaceNamed = true;
        EXPECT_TRUE(piece.text.contains("hotkey is set in the stack inspector")) << piece.text.toStdString();
    }
    EXPECT_TRUE(hotkeyPlaceNamed);
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.window().findChild<QLineEdit*>(QStringLiteral("stepHotkey")));
    store().view().setWorkspaceMode(WorkspaceMode::board);

    // What the phone can do, each ability a route of the LAN interface.
    const std::map<QString, std::vector<const char*>> abilities{
        {"Find the host on the network.", {"/v1/info"}},
        {"Fire pads, by id or by place on the page.", {"/v1/fire"}},
        {"GO, move standby and send the playhead back to the top.", {"/v1/go", "/v1/standby", "/v1/reset-playhead"}},
        {"Move between boards, pages and stacks.", {"/v1/select-board", "/v1/select-page", "/v1/select-stack"}},
        {"Stop, fade or pause everything, and set the master level.",
         {"/v1/stop", "/v1/fade", "/v1/pause", "/v1/master-volume"}},
    };
    const HelpArticle* remote = HelpCatalog::article("remote-control");
    ASSERT_TRUE(remote);
    const HelpBlock::Bullets* can = nullptr;
    // Stops one short so that the block after the heading exists. The list has to follow the
    // heading directly; if it does not, `can` stays null and the assertion ends the test.
    for (qsizetype i = 0; i + 1 < remote->blocks.size(); ++i)
        if (const auto* h = remote->blocks[i].as<HelpBlock::Heading2>(); h && h->text == "What the phone can do")
            can = remote->blocks[i + 1].as<HelpBlock::Bullets>();
    ASSERT_TRUE(can);
    for (const QString& item : can->items) {
        // The sentences are the keys, so a bullet reworded in the manual fails here until its
        // routes are looked at again.
        const auto it = abilities.find(item);
        ASSERT_NE(it, abilities.end()) << "an ability this test does not know: " << item.toStdString();
        for (const char* route : it->second) {
            bool listed = false;
            for (const auto& e : remote::endpointCatalog())
                listed |= e.path == std::string_view(route);
            EXPECT_TRUE(listed) << route;
            // Info is read with GET and the rest are sent with POST. The body is an empty object,
            // so this asks only that the parser knows the route, not that the command is complete.
            const auto command =
                RemoteCommand::parse(std::string_view(route) == "/v1/info" ? "GET" : "POST", route, "{}");
            EXPECT_FALSE(command.is<RemoteCommand::Unknown>()) << route;
        }
    }
}

} // namespace
} // namespace manual_gestures
} // namespace qv::test
