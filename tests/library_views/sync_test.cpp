// The Media Sync sheet over a real store on the dummy backend: the inventory's counts, pills, filters and
// rows for files in the project, outside it and nowhere; each button reaching its store operation; a
// show never saved and a show without media; the sheets opened through the shell's sheet presenter.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include "LibraryViewsKit.h"
#include "library/views/LibraryParts.h"
#include "library/views/LibraryViewKit.h"
#include "library/views/MediaInventoryModel.h"
#include "library/views/MediaLibraryView.h"
#include "library/views/MediaSyncView.h"
#include "model/json/JsonCodec.h"
#include "shell/icons/ShellIcons.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/view/ViewPrefs.h"
#include "support/LoadAndWait.h"

namespace qv::libviewtest {
namespace {

using libraryviews::MediaSyncView;
using Filter = MediaSyncView::Filter;

class MediaSync : public ::testing::Test, public LibraryViewRig {
protected:
    /// A saved project whose first three pads lie in its Media folder, outside it and nowhere.
    void savedProject() {
        project = folder("Gala") / "Gala.quorvale";
        inside = wav(project.parent_path() / "Media" / "in.wav", 1.0);
        outside = wav(folder("drive") / "ext.wav", 2.0);
        ShowSet s = ShowSet::empty("Gala");
        auto& pads = s.groups[0].pages[0].buttons;
        const std::string paths[] = {inside.string(), outside.string(), "/gone/miss.wav"};
        const char* titles[] = {"Inside", "Outside", "Nowhere"};
        for (int i = 0; i < 3; ++i) {
            pads[std::size_t(i)].kind = ButtonKind::sound;
            pads[std::size_t(i)].title = titles[i];
            pads[std::size_t(i)].filePath = paths[i];
        }
        writeBytes(project, *json::encodePretty(s).text);
        test::loadAndWait(store->files(), project);
        ASSERT_EQ(store->document().setURL(), project);
    }
    std::unique_ptr<MediaSyncView> makeView() {
        auto v = std::make_unique<MediaSyncView>(store->files().project(), store->document(), store->media(),
                                                 store->shell(), *store);
        v->resize(820, 560);
        v->show();
        v->waitForInventory(); // the counts come in from off the main thread
        return v;
    }
    int rows(MediaSyncView& v) { return v.model()->rowCount(); }
    QString cell(MediaSyncView& v, int row, int column) { return v.model()->index(row, column).data().toString(); }
    void choose(MediaSyncView& v, Filter f) {
        const int i = int(std::find(MediaSyncView::kFilters.begin(), MediaSyncView::kFilters.end(), f) -
                          MediaSyncView::kFilters.begin());
        QTest::mouseClick(v.filterPicker()->option(i), Qt::LeftButton);
        v.waitForInventory();
    }

    fs::path project, inside, outside;
};

TEST(MediaSyncTables, FilterLabelsAndFileSizes) {
    for (Filter f : MediaSyncView::kFilters)
        EXPECT_EQ(MediaSyncView::filterFromLabel(MediaSyncView::filterLabel(f)), f);
    EXPECT_EQ(MediaSyncView::filterLabel(Filter::inProject), "In Project");
    for (const char* bad : {"", "all", "In project", "Missing ", "Everything"})
        EXPECT_FALSE(MediaSyncView::filterFromLabel(bad)) << bad;

    const std::pair<std::int64_t, const char*> sizes[] = {{-5, "—"},
                                                          {0, "—"},
                                                          {1, "1 byte"},
                                                          {999, "999 bytes"},
                                                          {1000, "1 KB"},
                                                          {12'345, "12 KB"},
                                                          {999'499, "999 KB"},
                                                          {1'234'567, "1.2 MB"},
                                                          {999'949'999, "999.9 MB"},
                                                          {3'450'000'000, "3.45 GB"}};
    for (auto [bytes, text] : sizes)
        EXPECT_EQ(libraryviews::formatFileSize(bytes), text) << bytes;
}

TEST_F(MediaSync, ASavedProjectCountsItsFilesInTheProjectOutsideAndMissing) {
    savedProject();
    auto v = makeView();
    EXPECT_EQ(v->counts().all, 3);
    EXPECT_EQ(v->pill(0)->text(), "1 missing");
    EXPECT_EQ(v->pill(1)->text(), "1 external");
    EXPECT_EQ(v->pill(2)->text(), "1 in project");
    EXPECT_EQ(v->subtitleLabel()->text(), "Project: Gala.quorvale  ·  Media folder next to the show file");
    ASSERT_EQ(rows(*v), 3);
    using M = libraryviews::MediaInventoryModel;
    EXPECT_EQ(cell(*v, 0, M::StatusColumn), "In Project");
    EXPECT_EQ(cell(*v, 1, M::StatusColumn), "External");
    EXPECT_EQ(cell(*v, 2, M::StatusColumn), "Missing");
    EXPECT_EQ(cell(*v, 2, M::CueColumn), "Nowhere");
    EXPECT_EQ(cell(*v, 2, M::FileColumn), "miss.wav");
    EXPECT_EQ(cell(*v, 2, M::SizeColumn), "—");
    EXPECT_EQ(cell(*v, 1, M::SizeColumn), "32 KB");
    // Every row relinks; only a file found can be revealed.
    for (int r = 0; r < 3; ++r)
        EXPECT_NE(v->rowRelinkButton(r), nullptr) << r;
    EXPECT_NE(v->rowRevealButton(1), nullptr);
    EXPECT_EQ(v->rowRevealButton(2), nullptr);
    EXPECT_TRUE(v->relinkFolderButton()->isEnabled());
    EXPECT_TRUE(v->collectButton()->isEnabled());
    EXPECT_TRUE(v->revealMediaButton()->isVisible());
    EXPECT_EQ(v->collectButton()->toolTip(), "Copy external files into this project’s Media folder");
    test::savePng(*v, "media_sync_three_kinds");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty()) << "every symbol the view draws is vendored";

    // Each filter, chosen twice, then back to all.
    const std::pair<Filter, QString> shown[] = {
        {Filter::missing, "Nowhere"}, {Filter::external, "Outside"}, {Filter::inProject, "Inside"}};
    for (auto [f, title] : shown)
        for (int twice = 0; twice < 2; ++twice) {
            choose(*v, f);
            ASSERT_EQ(rows(*v), 1);
            EXPECT_EQ(cell(*v, 0, M::CueColumn), title);
        }
    choose(*v, Filter::all);
    EXPECT_EQ(rows(*v), 3);

    // A show change that moves no file (a rename) keeps the rows and their buttons.
    QPushButton* relink = v->rowRelinkButton(2);
    store->document().editShow([](ShowSet& s) { s.name = "Gala Night"; });
    v->waitForInventory();
    EXPECT_EQ(v->rowRelinkButton(2), relink);
}

TEST_F(MediaSync, OddFilesOnPadsShowAsRowsNotFaults) {
    savedProject();
    // An empty file, a folder where a file should be, a path of odd characters and a blank one.
    const fs::path empty = folder("drive") / "empty.wav";
    writeBytes(empty, "");
    const fs::path dir = folder("drive") / "Folder.wav";
    fs::create_directories(dir);
    ShowSet s = store->document().show();
    auto& pads = s.groups[0].pages[0].buttons;
    const std::string odd[] = {empty.string(), dir.string(), "/gone/\xff\xfe ☃ \"quoted\"\n.wav", "   "};
    for (std::size_t i = 0; i < std::size(odd); ++i) {
        pads[3 + i].kind = ButtonKind::sound;
        pads[3 + i].title = "Odd " + std::to_string(i);
        pads[3 + i].filePath = odd[i];
    }
    store->document().setShow(std::move(s));
    auto v = makeView();
    ASSERT_GE(rows(*v), 6);
    using M = libraryviews::MediaInventoryModel;
    for (int r = 0; r < rows(*v); ++r) {
        EXPECT_NE(v->rowRelinkButton(r), nullptr) << r;
        if (cell(*v, r, M::CueColumn) == "Odd 0") {
            EXPECT_EQ(cell(*v, r, M::SizeColumn), "—");
        }
    }
    EXPECT_EQ(v->counts().all, rows(*v));
    test::savePng(*v, "media_sync_odd_files");
}

// A large show: the sheet opens without asking the disk about any file (the counts come in from the pool),
// and only the rows on screen and near it carry buttons, whatever the number of pads.
TEST_F(MediaSync, ALargeShowIsCountedOffTheMainThreadAndOnlyRowsOnScreenCarryButtons) {
    savedProject();
    ShowSet s = store->document().show();
    auto& pads = s.groups[0].pages[0].buttons;
    pads.resize(400, pads.front());
    for (std::size_t i = 3; i < pads.size(); ++i) {
        pads[i].id = Uuid::random();
        pads[i].kind = ButtonKind::sound;
        pads[i].title = "Pad " + std::to_string(i);
        pads[i].filePath = "/gone/pad" + std::to_string(i) + ".wav";
    }
    store->document().setShow(std::move(s));
    MediaSyncView v(store->files().project(), store->document(), store->media(), store->shell(), *store);
    v.resize(820, 560);
    v.show();
    EXPECT_EQ(v.pill(0)->text(), "… missing") << "counted on the main thread";
    EXPECT_EQ(rows(v), 0);
    EXPECT_FALSE(v.relinkFolderButton()->isEnabled());
    test::savePng(v, "media_sync_checking");
    v.waitForInventory();
    ASSERT_EQ(rows(v), 400);
    EXPECT_EQ(v.pill(0)->text(), "398 missing");
    const auto buttons = [&] { return int(v.list()->findChildren<QPushButton*>("rowRelink").size()); };
    EXPECT_GT(buttons(), 0);
    EXPECT_LT(buttons(), 100) << "a widget per pad";
    EXPECT_NE(v.rowRelinkButton(0), nullptr);
    EXPECT_EQ(v.rowRelinkButton(399), nullptr);
    // Scrolled to the end: the last rows carry their buttons, the first ones no longer.
    v.list()->verticalScrollBar()->setValue(v.list()->verticalScrollBar()->maximum());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(v.rowRelinkButton(399), nullptr);
    EXPECT_EQ(v.rowRelinkButton(0), nullptr);
    EXPECT_LT(buttons(), 100);
}

TEST_F(MediaSync, ItsButtonsReachTheStore) {
    savedProject();
    store->shell().setShown(ShellState::Sheet::showMissingMedia, true);
    auto v = makeView();

    for (int twice = 0; twice < 2; ++twice) {
        QTest::mouseClick(v->revealMediaButton(), Qt::LeftButton);
        QTest::mouseClick(v->rowRevealButton(1), Qt::LeftButton);
    }
    const fs::path media = project.parent_path() / "Media";
    EXPECT_EQ(rig.prompter->revealed, (std::vector<fs::path>{media, outside, media, outside}));

    // One pad relinked through its row: the panel's file goes onto that pad.
    const fs::path other = wav(folder("drive") / "other.wav");
    rig.prompter->openAnswers = {other};
    QTest::mouseClick(v->rowRelinkButton(1), Qt::LeftButton);
    EXPECT_EQ(rig.prompter->panelsShown.back().title, "Choose replacement media for this pad");
    EXPECT_EQ(store->document().show().groups[0].pages[0].buttons[1].filePath, other.string());

    // Collect, after the question: the outside file is copied and the list follows.
    rig.prompter->alertAnswers = {"Collect"};
    QTest::mouseClick(v->collectButton(), Qt::LeftButton);
    store->files().project().waitForCollect();
    v->waitForInventory();
    EXPECT_TRUE(fs::exists(project.parent_path() / "Media" / "other.wav"));
    EXPECT_EQ(v->pill(1)->text(), "0 external");
    EXPECT_EQ(v->pill(2)->text(), "2 in project");
    // Again, with only the missing file left: nothing is copied, nothing breaks.
    ASSERT_TRUE(v->collectButton()->isEnabled());
    QTest::mouseClick(v->collectButton(), Qt::LeftButton);
    store->files().project().waitForCollect();
    v->waitForInventory();
    EXPECT_EQ(v->pill(0)->text(), "1 missing");
    EXPECT_EQ(v->pill(2)->text(), "2 in project");

    // The folder relink finds the last missing file: the sheet's flag goes off.
    const fs::path found = folder("found");
    wav(found / "miss.wav");
    rig.prompter->openAnswers = {found};
    QTest::mouseClick(v->relinkFolderButton(), Qt::LeftButton);
    store->media().waitForFolderRelink();
    v->waitForInventory();
    EXPECT_EQ(v->pill(0)->text(), "0 missing");
    EXPECT_FALSE(v->relinkFolderButton()->isEnabled());
    // Whether anything is still missing is answered off the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->shell().isShown(ShellState::Sheet::showMissingMedia); }, 10000));
}

// A folder relink or a collection in flight shows on the sheet with its Cancel, and holds the buttons that
// would start another; Cancel ends it with the show as it was.
TEST_F(MediaSync, WorkInFlightShowsItsProgressAndCancel) {
    savedProject();
    auto v = makeView();
    EXPECT_FALSE(v->taskRow()->isVisible());
    const fs::path found = folder("found");
    wav(found / "miss.wav");
    for (int twice = 0; twice < 2; ++twice) {
        rig.prompter->openAnswers = {found};
        QTest::mouseClick(v->relinkFolderButton(), Qt::LeftButton);
        ASSERT_TRUE(v->taskRow()->isVisible());
        EXPECT_EQ(v->taskLabel()->text(), "Relinking from “found”…");
        EXPECT_FALSE(v->taskBar()->isVisible()) << "a walk has no end known beforehand";
        EXPECT_FALSE(v->relinkFolderButton()->isEnabled());
        EXPECT_FALSE(v->collectButton()->isEnabled());
        if (twice == 0) test::savePng(*v, "media_sync_relinking");
        QTest::mouseClick(v->taskCancelButton(), Qt::LeftButton);
        EXPECT_EQ(v->taskLabel()->text(), "Cancelling…");
        store->media().waitForFolderRelink();
        v->waitForInventory();
        EXPECT_FALSE(v->taskRow()->isVisible());
        EXPECT_EQ(store->shell().statusMessage(), "Relink cancelled — the show is unchanged");
        EXPECT_EQ(v->pill(0)->text(), "1 missing");
        EXPECT_TRUE(v->relinkFolderButton()->isEnabled());
    }

    rig.prompter->alertAnswers = {"Collect"};
    const std::size_t asked = rig.prompter->alertsAsked.size();
    QTest::mouseClick(v->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(v->taskRow()->isVisible());
    // The outside files are counted off the main thread first, then asked about.
    ASSERT_TRUE(test::settleUntil([&] { return rig.prompter->alertsAsked.size() > asked; }));
    // The copies may already have said which file they are at by the time the question's turn ends.
    const QString label = v->taskLabel()->text();
    EXPECT_TRUE(label == "Collecting media into Media/…" || label.startsWith("Copying “ext.wav”")) << label.toStdString();
    store->files().project().waitForCollect();
    v->waitForInventory();
    EXPECT_FALSE(v->taskRow()->isVisible());
    EXPECT_EQ(v->pill(1)->text(), "0 external");
}

TEST_F(MediaSync, ScanLibraryRescansAndRelinksFromTheLibrary) {
    savedProject();
    const fs::path music = folder("Music");
    wav(music / "Deep" / "MISS.wav");
    addRoot(music);
    auto v = makeView();
    for (int twice = 0; twice < 2; ++twice) {
        QTest::mouseClick(v->scanLibraryButton(), Qt::LeftButton);
        ASSERT_TRUE(
            settleUntil([&] { return store->shell().statusMessage().rfind("Library sync:", 0) == 0; }, kScanGuard));
        settleLibrary();
    }
    EXPECT_EQ(store->document().show().groups[0].pages[0].buttons[2].filePath, (music / "Deep" / "MISS.wav").string());
    v->waitForInventory();
    EXPECT_EQ(v->pill(0)->text(), "0 missing");
}

TEST_F(MediaSync, AShowNeverSavedOrWithoutMedia) {
    auto v = makeView();
    // The start show may carry stock sounds; clear every pad for the empty case.
    ShowSet empty = ShowSet::empty("Blank");
    store->document().setShow(empty);
    store->document().setSetURL(std::nullopt);
    v->waitForInventory();
    EXPECT_EQ(v->subtitleLabel()->text(),
              "No project file yet — Save Project with “Copy media” to create a contained Media folder");
    EXPECT_EQ(v->pill(0)->text(), "0 missing");
    EXPECT_EQ(v->pill(1)->text(), "0 external");
    EXPECT_EQ(v->pill(2)->text(), "0 in project");
    EXPECT_TRUE(v->emptyState()->isVisible());
    EXPECT_EQ(v->emptyTitle()->text(), "No media on this show yet");
    EXPECT_FALSE(v->relinkFolderButton()->isEnabled());
    EXPECT_FALSE(v->collectButton()->isEnabled());
    EXPECT_FALSE(v->revealMediaButton()->isVisible());
    choose(*v, Filter::missing);
    EXPECT_EQ(v->emptyTitle()->text(), "Nothing in “Missing”");
    test::savePng(*v, "media_sync_nothing_missing");
    choose(*v, Filter::inProject);
    EXPECT_EQ(v->emptyTitle()->text(), "Nothing in “In Project”");

    // Unsaved, with a file found and one missing: external and missing, Collect still off.
    ShowSet two = ShowSet::empty("Loose");
    two.groups[0].pages[0].buttons[0].kind = ButtonKind::sound;
    two.groups[0].pages[0].buttons[0].filePath = wav(folder("loose") / "a.wav").string();
    two.groups[0].pages[0].buttons[1].kind = ButtonKind::sound;
    two.groups[0].pages[0].buttons[1].filePath = "/gone/b.wav";
    store->document().setShow(two);
    choose(*v, Filter::all);
    EXPECT_EQ(v->pill(0)->text(), "1 missing");
    EXPECT_EQ(v->pill(1)->text(), "1 external");
    EXPECT_FALSE(v->collectButton()->isEnabled());
    EXPECT_EQ(v->collectButton()->toolTip(), "Save the project first so Media can live next to the show file");
}

TEST_F(MediaSync, TheSheetsOpenThroughTheShellAndHandOverToEachOther) {
    savedProject();
    ShellParts parts;
    addLibraryParts(parts);
    ShellSheets::Contents contents;
    for (const auto& [sheet, make] : parts.sheets)
        contents[sheet] = [this, make = make](QWidget* parent) { return make(*store, parent); };
    QWidget window;
    window.resize(1280, 800);
    window.show();
    ShellSheets sheets(store->shell(), store->document(), store->view(), std::move(contents), &window);

    for (int twice = 0; twice < 2; ++twice) {
        store->shell().setShown(ShellState::Sheet::showMissingMedia, true);
        QDialog* sync = sheets.dialog(ShellState::Sheet::showMissingMedia);
        ASSERT_TRUE(sync);
        EXPECT_FALSE(sheets.isPlaceholder(ShellState::Sheet::showMissingMedia));
        auto* view = sync->findChild<MediaSyncView*>();
        ASSERT_TRUE(view);
        // "Open Media Library…": this sheet goes first, the browser comes a turn later.
        QTest::mouseClick(view->openLibraryButton(), Qt::LeftButton);
        EXPECT_FALSE(store->shell().isShown(ShellState::Sheet::showMissingMedia));
        EXPECT_FALSE(store->shell().isShown(ShellState::Sheet::showLibrary));
        ASSERT_TRUE(settleUntil([&] { return sheets.dialog(ShellState::Sheet::showLibrary) != nullptr; }, kScanGuard));
        auto* browser = sheets.dialog(ShellState::Sheet::showLibrary)->findChild<libraryviews::MediaLibraryView*>();
        ASSERT_TRUE(browser);
        QTest::mouseClick(browser->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(store->shell().isShown(ShellState::Sheet::showLibrary));
        QCoreApplication::processEvents();
    }
    // Return is the sheet's Done.
    store->shell().setShown(ShellState::Sheet::showMissingMedia, true);
    QDialog* sync = sheets.dialog(ShellState::Sheet::showMissingMedia);
    ASSERT_TRUE(sync);
    QTest::keyClick(sync, Qt::Key_Return);
    EXPECT_FALSE(store->shell().isShown(ShellState::Sheet::showMissingMedia));
}

} // namespace
} // namespace qv::libviewtest
