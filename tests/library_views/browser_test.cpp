// The library browser over a real store and library on the dummy backend: the folders pane, the search
// with its grouped list and count, preview through a temporary pad, adding tracks to the page, the
// folder panel, the track menu, and bad input as it reaches the view.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include "LibraryViewsKit.h"
#include "engine/AudioEngine.h"
#include "library/views/LibraryTrackModel.h"
#include "library/views/MediaLibraryView.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"

namespace qv::libviewtest {
namespace {

using libraryviews::MediaLibraryView;

class LibraryBrowser : public ::testing::Test, public LibraryViewRig {
protected:
    explicit LibraryBrowser(const std::function<void(library::MediaLibraryOptions&)>& configure = {})
        : LibraryViewRig({}, configure) {}
    /// Two roots: "Music" with a "Drums" folder and a file in the root, "Crowd" with two files.
    void twoRoots() {
        music = folder("Music");
        crowd = folder("Crowd");
        wav(music / "Drums" / "kick.wav", 1.0);
        wav(music / "Drums" / "snare.wav", 2.0);
        wav(music / "Walk On.wav", 61.0);
        wav(crowd / "Cheers" / "roar.wav", 3.0);
        wav(crowd / "Cheers" / "applause.wav", 4.0);
        addRoot(music);
        addRoot(crowd);
    }
    std::unique_ptr<MediaLibraryView> makeView() {
        auto v = std::make_unique<MediaLibraryView>(*library, store->media(), store->shell(), *store);
        v->resize(980, 600);
        v->show();
        QCoreApplication::processEvents();
        return v;
    }
    /// The row of the shown track with that title.
    QModelIndex row(MediaLibraryView& v, const std::string& title) {
        auto* m = v.trackModel();
        for (int g = 0; g < m->rowCount(); ++g)
            for (int t = 0; t < m->rowCount(m->index(g, 0)); ++t) {
                const QModelIndex i = m->index(t, 0, m->index(g, 0));
                if (m->track(i)->title == title) return i;
            }
        ADD_FAILURE() << "no row " << title;
        return {};
    }
    QRect rect(MediaLibraryView& v, const QModelIndex& i) {
        v.trackList()->scrollTo(i);
        return v.trackList()->visualRect(i);
    }
    void select(MediaLibraryView& v, const std::string& title) {
        clickList(*v.trackList(), rect(v, row(v, title)).adjusted(40, 0, 0, 0).topLeft() + QPoint(10, 10));
        ASSERT_TRUE(v.selected());
        ASSERT_EQ(v.selected()->title, title);
    }
    std::vector<Uuid> voiceButtons() {
        std::vector<Uuid> ids;
        for (const auto& voice : store->engine().voices())
            ids.push_back(voice.buttonId);
        return ids;
    }

    fs::path music, crowd;
};

TEST(LibraryPreviewPad, IsATemporaryPadOfTheTrack) {
    LibraryTrack t;
    t.path = "/m/Walk On.wav";
    t.fileName = "Walk On.wav";
    t.title = "Walk On";
    t.duration = 61.5;
    const SoundButton a = MediaOps::libraryPreviewPad(t), b = MediaOps::libraryPreviewPad(t);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.title, "Walk On");
    EXPECT_EQ(a.subtitle, "");
    EXPECT_EQ(a.filePath, "/m/Walk On.wav");
    EXPECT_EQ(a.duration, 61.5);
    EXPECT_EQ(a.markIn, 0);
    EXPECT_EQ(a.markOut, 61.5);
    EXPECT_FALSE(a.hotkey);
    EXPECT_EQ(a.kind, ButtonKind::sound);
    EXPECT_EQ(a.effects, CueEffects::flat());
    EXPECT_FALSE(a.loop);
    EXPECT_FALSE(a.stackSecondPress);
    EXPECT_FALSE(a.colorOverride);
    EXPECT_EQ(a.midi, MidiBinding{});
    EXPECT_FALSE(a.videoSurface || a.videoFullscreen || a.videoOptions);
    // Unknown length: no out mark; an empty title stays empty.
    t.duration = 0;
    t.title.clear();
    const SoundButton c = MediaOps::libraryPreviewPad(t);
    EXPECT_FALSE(c.markOut);
    EXPECT_EQ(c.title, "");
}

TEST_F(LibraryBrowser, TwoRootsAreListedAndTheSearchNarrowsTheGroupedList) {
    twoRoots();
    auto v = makeView();
    ASSERT_EQ(v->rootRowCount(), 2);
    EXPECT_NE(v->rootRow(0)->findChild<QLabel*>("watchNote"), nullptr);
    EXPECT_EQ(v->countLabel()->text(), "5 tracks");
    EXPECT_EQ(v->trackList()->isVisible(), true);
    auto* m = v->trackModel();
    // Groups in code-point order, "(root)" for the file directly in "Music".
    std::vector<QString> groups;
    for (int g = 0; g < m->rowCount(); ++g)
        groups.push_back(m->index(g, 0).data().toString());
    EXPECT_EQ(groups, (std::vector<QString>{"(root)", "Cheers", "Drums"}));
    EXPECT_EQ(m->index(0, 0, m->index(0, 0)).data(libraryviews::LibraryTrackModel::DurationRole).toString(), "01:01");

    QTest::keyClicks(v->searchField(), "dru");
    QCoreApplication::processEvents();
    EXPECT_EQ(library->searchQuery(), "dru");
    EXPECT_EQ(v->countLabel()->text(), "2 tracks");
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data().toString(), "Drums");
    test::savePng(*v, "library_browser_two_roots_search");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty()) << "every symbol the view draws is vendored";

    // No match: an empty list and the count 0, still "tracks".
    v->searchField()->setText("zzz");
    library->setSearchQuery("zzz");
    QCoreApplication::processEvents();
    EXPECT_EQ(v->countLabel()->text(), "0 tracks");
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_TRUE(v->trackList()->isVisible());
}

TEST_F(LibraryBrowser, EveryPlayRouteSoundsANewTemporaryPadAndSaysPreview) {
    twoRoots();
    auto v = makeView();
    const auto padsBefore = store->document().show().groups;
    const QRect kick = rect(*v, row(*v, "kick"));
    // The row's play glyph, twice: two previews, two pad ids, neither in the show.
    clickList(*v->trackList(), MediaLibraryView::rowPlayRect(kick).center());
    EXPECT_EQ(store->shell().statusMessage(), "Preview: kick");
    clickList(*v->trackList(), MediaLibraryView::rowPlayRect(kick).center());
    const std::size_t expected = store->playback().modes().multiPlay() ? 2 : 1;
    ASSERT_TRUE(rig.waitFor([&] { return store->engine().voices().size() == expected; }));
    const auto playing = voiceButtons();
    if (expected == 2) {
        EXPECT_NE(playing[0], playing[1]) << "every press makes a new pad";
    }
    for (const auto& id : playing)
        EXPECT_FALSE(store->document().show().button(id)) << "a preview pad is never stored";
    const auto& voice = store->engine().voices().back();
    EXPECT_EQ(voice.title, "kick");
    EXPECT_EQ(voice.path, (music / "Drums" / "kick.wav").string());
    EXPECT_EQ(voice.markIn, 0);
    EXPECT_NEAR(voice.markOut, 1.0, 0.01);

    // The double click, the menu and the action bar all preview too.
    // A double click is a press and release followed by the second press.
    const QPoint snare = rect(*v, row(*v, "snare")).center();
    clickList(*v->trackList(), snare);
    QTest::mouseDClick(v->trackList()->viewport(), Qt::LeftButton, {}, snare);
    EXPECT_EQ(store->shell().statusMessage(), "Preview: snare");
    std::unique_ptr<QMenu> menu(v->trackMenu(*v->trackModel()->track(row(*v, "roar")), nullptr));
    std::vector<QString> items;
    for (QAction* a : menu->actions())
        items.push_back(a->text());
    EXPECT_EQ(items,
              (std::vector<QString>{"Play", "Add to Current Page", "Cue (select only)", "Show in the file manager"}));
    ASSERT_TRUE(trigger(*menu, "Play"));
    EXPECT_EQ(store->shell().statusMessage(), "Preview: roar");
    select(*v, "applause");
    test::savePng(*v, "library_browser_selected");
    QTest::mouseClick(v->playButton(), Qt::LeftButton);
    EXPECT_EQ(store->shell().statusMessage(), "Preview: applause");
    QTest::mouseClick(v->playButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(store->document().show().groups, padsBefore) << "previews change nothing in the show";

    // A track without a title is named by its file; one whose file has gone still says what was asked.
    LibraryTrack untitled;
    untitled.path = "/gone/Ünïcødé ☃.wav";
    untitled.fileName = "Ünïcødé ☃.wav";
    store->media().previewLibraryTrack(untitled);
    EXPECT_EQ(store->shell().statusMessage(), "Preview: Ünïcødé ☃.wav");
}

TEST_F(LibraryBrowser, AddToPageAndAddAllInFolderPutPadsOnThePage) {
    twoRoots();
    // Folders of the same names in the other root: not the selected track's folder.
    wav(crowd / "Drums" / "tom.wav");
    wav(crowd / "intro.wav");
    library->scanAll("manual");
    settleLibrary();
    auto v = makeView();
    // The row's "Add", then the action bar's, on the selected track.
    clickList(*v->trackList(), MediaLibraryView::rowAddRect(rect(*v, row(*v, "Walk On"))).center());
    EXPECT_EQ(filledTitles(), (std::vector<std::string>{"Walk On"}));
    select(*v, "roar");
    QTest::mouseClick(v->addToPageButton(), Qt::LeftButton);
    QTest::mouseClick(v->addToPageButton(), Qt::LeftButton);
    EXPECT_EQ(filledTitles(), (std::vector<std::string>{"Walk On", "roar", "roar"}));

    // A search that hides the folder's other track: all of the folder goes on, in scan order.
    select(*v, "kick");
    QTest::keyClicks(v->searchField(), "kick");
    QCoreApplication::processEvents();
    EXPECT_EQ(v->countLabel()->text(), "1 tracks");
    QTest::mouseClick(v->addAllButton(), Qt::LeftButton);
    auto titles = filledTitles();
    ASSERT_EQ(titles.size(), 5u);
    std::sort(titles.begin() + 3, titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Walk On", "roar", "roar", "kick", "snare"}));
    // A track directly in a root: that root's top level only.
    library->setSearchQuery("");
    QCoreApplication::processEvents();
    select(*v, "Walk On");
    QTest::mouseClick(v->addAllButton(), Qt::LeftButton);
    EXPECT_EQ(filledTitles().size(), 6u);
    EXPECT_EQ(filledTitles().back(), "Walk On");
    // A search that hides the selected track keeps the action bar on it, and no row is highlighted.
    v->searchField()->clear();
    library->setSearchQuery("roar");
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->addToPageButton()->isEnabled());
    EXPECT_EQ(v->selected()->title, "Walk On");
    EXPECT_FALSE(v->trackList()->selectionModel()->hasSelection());
}

TEST_F(LibraryBrowser, AFullPageSaysSoForEveryTrackOfTheFolder) {
    twoRoots();
    ShowSet show = store->document().show();
    for (auto& b : show.groups.at(0).pages.at(0).buttons) {
        b.kind = ButtonKind::sound;
        b.filePath = (music / "Walk On.wav").string();
        b.title = "taken";
    }
    store->document().setShow(std::move(show));
    auto v = makeView();
    select(*v, "kick");
    QTest::mouseClick(v->addAllButton(), Qt::LeftButton);
    EXPECT_EQ(store->shell().statusMessage(), "Current page is full — add a page or clear a button");
    QTest::mouseClick(v->addToPageButton(), Qt::LeftButton);
    EXPECT_EQ(store->shell().statusMessage(), "Current page is full — add a page or clear a button");
}

TEST_F(LibraryBrowser, FoldersAreAddedWatchedAndRemovedFromThePane) {
    auto v = makeView();
    // No folders: the empty state, even with a search text; the folders list is empty.
    library->setSearchQuery("x");
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->emptyState()->isVisible());
    EXPECT_EQ(v->rootRowCount(), 0);
    test::savePng(*v, "library_browser_no_folders");
    library->setSearchQuery("");

    // A cancelled panel changes nothing; a chosen folder becomes a root and a show library folder.
    QTest::mouseClick(v->emptyAddFolderButton(), Qt::LeftButton);
    ASSERT_EQ(rig.prompter->panelsShown.size(), 1u);
    EXPECT_EQ(rig.prompter->panelsShown[0].title, "Choose a root media folder to watch");
    EXPECT_EQ(rig.prompter->panelsShown[0].prompt, "Use Folder");
    EXPECT_TRUE(rig.prompter->panelsShown[0].foldersOnly);
    EXPECT_TRUE(library->rootRecords().empty());

    const fs::path sets = folder("Sets");
    wav(sets / "horn.wav");
    const bool dirtyBefore = store->document().isDirty();
    rig.prompter->openAnswers = {sets, sets};
    QTest::mouseClick(v->addFolderButton(), Qt::LeftButton);
    settleLibrary();
    QTest::mouseClick(v->addFolderButton(), Qt::LeftButton); // the same folder again: no second entry
    settleLibrary();
    ASSERT_EQ(library->rootRecords().size(), 1u);
    EXPECT_EQ(store->document().show().libraryFolders, (std::vector<std::string>{sets.string()}));
    EXPECT_EQ(store->document().isDirty(), dirtyBefore);
    EXPECT_FALSE(v->emptyState()->isVisible());
    EXPECT_EQ(v->countLabel()->text(), "1 tracks");

    // The switch, twice: the note and the library file follow, no scan starts.
    auto* watch = v->rootRow(0)->findChild<QAbstractButton*>("watch");
    ASSERT_TRUE(watch && watch->isChecked());
    QTest::mouseClick(watch, Qt::LeftButton);
    EXPECT_FALSE(library->isScanning());
    QCoreApplication::processEvents();
    EXPECT_FALSE(library->rootRecords()[0].watch);
    EXPECT_EQ(v->rootRow(0)->findChild<QLabel*>("watchNote")->text(), "Manual only");
    library->waitForWrites();
    std::ifstream snap(rig.folder / "support" / "media-library.json");
    const std::string text((std::istreambuf_iterator<char>(snap)), {});
    EXPECT_NE(text.find("\"watch\": false"), std::string::npos) << text;
    watch = v->rootRow(0)->findChild<QAbstractButton*>("watch");
    QTest::mouseClick(watch, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(library->rootRecords()[0].watch);
    EXPECT_EQ(v->rootRow(0)->findChild<QLabel*>("watchNote")->text(), "Auto-updating");

    // The selected track's folder goes: the action bar turns off, the pane shows the empty state.
    select(*v, "horn");
    EXPECT_TRUE(v->playButton()->isEnabled());
    QTest::mouseClick(v->rootRow(0)->findChild<QPushButton*>("removeRoot"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(library->rootRecords().empty());
    EXPECT_FALSE(v->playButton()->isEnabled());
    EXPECT_FALSE(v->addAllButton()->isEnabled());
    EXPECT_TRUE(v->emptyState()->isVisible());
}

TEST_F(LibraryBrowser, HeaderButtonsScanRelinkAndClose) {
    twoRoots();
    store->shell().setShown(ShellState::Sheet::showLibrary, true);
    auto v = makeView();
    EXPECT_EQ(v->statusLabel()->fullText().toStdString(), library->status());
    // Scan Now: "Scanning…" and disabled while it runs, back once done; twice.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(v->scanButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        if (library->isScanning()) {
            EXPECT_EQ(v->scanButton()->text(), "Scanning…");
            EXPECT_FALSE(v->scanButton()->isEnabled());
        }
        settleLibrary();
        EXPECT_EQ(v->scanButton()->text(), "Scan Now");
        EXPECT_TRUE(v->scanButton()->isEnabled());
        EXPECT_NE(library->status().find("manual"), std::string::npos) << library->status();
    }
    // Relink: a missing pad whose file name the library knows.
    ShowSet show = store->document().show();
    auto& pad = show.groups.at(0).pages.at(0).buttons.at(3);
    pad.kind = ButtonKind::sound;
    pad.filePath = "/gone/ROAR.wav";
    store->document().setShow(std::move(show));
    QTest::mouseClick(v->relinkButton(), Qt::LeftButton);
    store->media().waitForChecks(); // the pads' files are asked about off the main thread
    EXPECT_EQ(store->document().show().groups.at(0).pages.at(0).buttons.at(3).filePath,
              (crowd / "Cheers" / "roar.wav").string());
    EXPECT_EQ(store->shell().statusMessage().rfind("Library sync: relinked 1", 0), 0u);
    QTest::mouseClick(v->relinkButton(), Qt::LeftButton); // nothing left to relink
    store->media().waitForChecks();
    EXPECT_EQ(store->shell().statusMessage().rfind("Library sync: all cues linked", 0), 0u)
        << store->shell().statusMessage();
    QTest::mouseClick(v->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(store->shell().isShown(ShellState::Sheet::showLibrary));
}

TEST_F(LibraryBrowser, TheMenuSelectsOnlyAndShowsTheFileInTheFileManager) {
    twoRoots();
    auto v = makeView();
    const LibraryTrack roar = *v->trackModel()->track(row(*v, "roar"));
    std::unique_ptr<QMenu> menu(v->trackMenu(roar, nullptr));
    ASSERT_TRUE(trigger(*menu, "Cue (select only)"));
    EXPECT_EQ(v->selectedTrackId(), roar.id);
    EXPECT_TRUE(store->engine().voices().empty());
    EXPECT_TRUE(v->trackList()->selectionModel()->isSelected(row(*v, "roar")));
    ASSERT_TRUE(trigger(*menu, "Show in the file manager"));
    EXPECT_EQ(rig.prompter->revealed, (std::vector<fs::path>{roar.path}));
    ASSERT_TRUE(trigger(*menu, "Add to Current Page"));
    EXPECT_EQ(filledTitles(), (std::vector<std::string>{"roar"}));
}

TEST_F(LibraryBrowser, BadFilesAndAVanishedRootReachTheViewAsStatusNotAsFaults) {
    twoRoots();
    // A truncated WAV and a folder that is not a track; then the whole "Crowd" root goes.
    writeBytes(music / "broken.wav", "RIFF\x10\0\0\0WAVEfmt ");
    fs::create_directories(music / "Folder.wav");
    auto v = makeView();
    QTest::mouseClick(v->scanButton(), Qt::LeftButton);
    settleLibrary();
    const QModelIndex broken = row(*v, "broken");
    EXPECT_EQ(broken.data(libraryviews::LibraryTrackModel::DurationRole).toString(), "00:00");
    clickList(*v->trackList(), MediaLibraryView::rowPlayRect(rect(*v, broken)).center());
    rig.settle();
    EXPECT_EQ(store->shell().statusMessage(), "Preview: broken");

    select(*v, "roar");
    fs::remove_all(crowd);
    QTest::mouseClick(v->scanButton(), Qt::LeftButton);
    settleLibrary();
    EXPECT_EQ(library->rootRecords().size(), 2u) << "a vanished root stays listed";
    EXPECT_FALSE(v->selected());
    EXPECT_FALSE(v->playButton()->isEnabled());
    EXPECT_FALSE(v->statusLabel()->fullText().isEmpty());
}

TEST_F(LibraryBrowser, ARescanKeepsTheOperatorsPlaceInTheList) {
    const fs::path big = folder("Big");
    for (int i = 0; i < 40; ++i)
        wav(big / ("Set " + std::to_string(i / 10)) / ("cue" + std::to_string(i) + ".wav"), 0.1);
    addRoot(big);
    auto v = makeView();
    QScrollBar* bar = v->trackList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    QSignalSpy resets(v->trackModel(), &QAbstractItemModel::modelReset);
    // A rescan that finds nothing new: the status changes, the list is left alone.
    QTest::mouseClick(v->scanButton(), Qt::LeftButton);
    settleLibrary();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(bar->value(), place);
    // A new file: the list is rebuilt where the operator was.
    wav(big / "Set 9" / "late.wav", 0.1);
    QTest::mouseClick(v->scanButton(), Qt::LeftButton);
    settleLibrary();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(v->countLabel()->text(), "41 tracks");
}

TEST(LibraryBrowserStart, AnUnreadableLibraryFileIsToldInTheHeaderAndKeptAside) {
    LibraryViewRig r([](const fs::path& snapshot) { writeBytes(snapshot, "{\"roots\": 5, \"version\": 99}"); });
    MediaLibraryView v(*r.library, r.store->media(), r.store->shell(), *r.store);
    v.resize(980, 600);
    v.show();
    QCoreApplication::processEvents();
    EXPECT_NE(v.statusLabel()->fullText().indexOf("Couldn’t read the media library file"), -1)
        << v.statusLabel()->fullText().toStdString();
    EXPECT_TRUE(v.emptyState()->isVisible());
    // The first folder added: the bad file goes aside, the header says where, the folder is listed.
    const fs::path sets = r.folder("Sets");
    wav(sets / "horn.wav");
    r.rig.prompter->openAnswers = {sets};
    QTest::mouseClick(v.addFolderButton(), Qt::LeftButton);
    r.settleLibrary();
    r.library->waitForWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(v.rootRowCount(), 1);
    EXPECT_EQ(v.countLabel()->text(), "1 tracks");
    bool kept = false;
    for (const auto& e : fs::directory_iterator(r.rig.folder / "support"))
        kept |=
            e.path().filename().string().rfind("media-library", 0) == 0 && e.path().filename() != "media-library.json";
    EXPECT_TRUE(kept) << "the unreadable file is kept beside the new one";
}

TEST_F(LibraryBrowser, AFolderThatIsGoneSaysSoOnItsRowNotThatItIsUpdating) {
    twoRoots();
    auto v = makeView();
    ASSERT_EQ(v->rootRowCount(), 2);
    fs::remove_all(crowd);
    library->scanAll("manual");
    settleLibrary();
    QCoreApplication::processEvents();
    EXPECT_NE(library->status().find("can’t read Crowd"), std::string::npos) << library->status();
    EXPECT_EQ(v->rootRow(0)->findChild<QLabel*>("watchNote")->text(), "Auto-updating");
    EXPECT_EQ(v->rootRow(1)->findChild<QLabel*>("watchNote")->text(), "Can’t read this folder");
    test::savePng(*v, "library_browser_root_gone");
    // Back again: the next scan reads it, and the row says it is kept up to date.
    wav(crowd / "Cheers" / "roar.wav", 3.0);
    library->scanAll("manual");
    settleLibrary();
    QCoreApplication::processEvents();
    EXPECT_EQ(v->rootRow(1)->findChild<QLabel*>("watchNote")->text(), "Auto-updating");
}

/// A browser over a library one of whose roots lies on a mount that stops answering.
class HungMountBrowser : public LibraryBrowser {
protected:
    explicit HungMountBrowser(std::shared_ptr<libtest::HungMount> mount = std::make_shared<libtest::HungMount>())
        : LibraryBrowser([mount](library::MediaLibraryOptions& o) {
              o.duration = libtest::HungMount::reader(mount);
              o.answerBoundMs = 300;
          }),
          nas(std::move(mount)) {}
    ~HungMountBrowser() override { nas->release(); }
    std::shared_ptr<libtest::HungMount> nas;
};

TEST_F(HungMountBrowser, ARootThatDoesNotAnswerSaysSoOnItsRow) {
    nas->folder = folder("NAS");
    wav(nas->folder / "crowd.wav", 1.0);
    wav(folder("Music") / "kick.wav", 1.0);
    nas->block();
    addRoot(folder("Music"));
    addRoot(nas->folder);
    auto v = makeView();
    ASSERT_EQ(v->rootRowCount(), 2);
    EXPECT_EQ(v->rootRow(0)->findChild<QLabel*>("watchNote")->text(), "Auto-updating");
    EXPECT_EQ(v->rootRow(1)->findChild<QLabel*>("watchNote")->text(), "Not answering");
    EXPECT_EQ(v->countLabel()->text(), "1 tracks");
    test::savePng(*v, "library_browser_root_not_answering");
}

} // namespace
} // namespace qv::libviewtest
