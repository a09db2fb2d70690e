// Files dropped from another application onto a pad: local files become the pad's audio; text that is
// a web address (or any URL that is not a local file) never reaches file assignment.
#include <QDragEnterEvent>
#include <QMimeData>

#include <QUrl>
#include <set>

#include "GridTestSupport.h"
#include "store/media/MediaOps.h"
#include "board/grid/PadDropRules.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

TEST(PadDropRules, OnlyLocalFilesCount) {
    struct Case {
        QString text;
        std::string path; // empty: refused
    };
    for (const auto& c :
         {Case{"/music/horn.wav", "/music/horn.wav"}, Case{"  /music/horn.wav\n", "/music/horn.wav"},
          Case{"file:///music/horn%20two.wav", "/music/horn two.wav"}, Case{"http://example.com/horn.wav", ""},
          Case{"https://example.com/music/horn.wav", ""}, Case{"ftp://example.com/horn.wav", ""},
          Case{"data:audio/wav;base64,AAAA", ""}, Case{"smb://server/share/horn.wav", ""}, Case{"music/horn.wav", ""},
          Case{"horn.wav", ""}, Case{"", ""}}) {
        EXPECT_EQ(localFileFromText(c.text).string(), c.path) << c.text.toStdString();
    }

    QMimeData mixed;
    mixed.setUrls({QUrl("https://example.com/a.wav"), QUrl::fromLocalFile("/music/b.wav")});
    const auto files = localFilesFromDrop(mixed);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], "/music/b.wav");

    QMimeData web;
    web.setText("http://example.com/horn.wav");
    EXPECT_FALSE(dropCarriesLocalFiles(web));
    QMimeData lines;
    lines.setText("/music/a.wav\nhttp://x/b.wav\nfile:///music/c.wav");
    EXPECT_EQ(localFilesFromDrop(lines), (std::vector<std::filesystem::path>{"/music/a.wav", "/music/c.wav"}));
}

struct Drops : GridFixture {
    /// Drags `mime` over tile `index` and drops it there; whether the grid took the drag and the drop.
    std::pair<bool, bool> dropOn(int index, QMimeData& mime) {
        const QPointF at = grid->tileRect(index).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(grid.get(), &enter);
        if (!enter.isAccepted()) return {false, false};
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(grid.get(), &move);
        settle();
        hovered = grid->pointerAt(index).dropTargeted;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(grid.get(), &drop);
        settle();
        s->media().waitForLibraryCopy(); // the file is read and placed off the main thread
        settle();
        return {true, drop.isAccepted()};
    }
    bool hovered = false;
};

TEST_F(Drops, ALocalFileDroppedOnAPadBecomesItsAudio) {
    const auto path = rig.tone("Crowd Roar.wav", 0.4f, 1.5);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const auto [entered, dropped] = dropOn(2, mime);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(hovered) << "the tile under the drag is the drop target";
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(grid->pointerAt(2).dropTargeted) << "the highlight ends with the drop";
    const auto pad = rig.pad(2);
    EXPECT_EQ(pad.title, "Crowd Roar");
    ASSERT_TRUE(pad.filePath);
    EXPECT_NEAR(pad.duration, 1.5, 0.01);
    EXPECT_TRUE(rig.prompter->alertsAsked.empty()) << "an empty pad takes the file without asking";

    // The pad now plays the dropped file: a click puts its level on the device.
    rig.cache(*pad.filePath);
    rig.hardware->clearCapture();
    click(2);
    rig.advance(1.2);
    EXPECT_NEAR(rig.levelAt(1.1), 0.4f * CueEffects::flat().volume, 0.01f) << "at a new pad's cue volume";
}

TEST_F(Drops, PathTextIsAFileAndWebAddressesAreRefused) {
    const auto path = rig.tone("Buzzer.wav", 0.3f, 1.0);
    QMimeData plain;
    plain.setText(QString::fromStdString(path));
    EXPECT_TRUE(dropOn(3, plain).second);
    EXPECT_EQ(rig.pad(3).title, "Buzzer");

    for (const char* text : {"http://example.com/Buzzer.wav", "https://cdn.example.com/a.mp3", "relative/Buzzer.wav"}) {
        SCOPED_TRACE(text);
        QMimeData web;
        web.setText(text);
        const auto [entered, dropped] = dropOn(4, web);
        EXPECT_FALSE(entered) << "the drag is refused and the tile is not highlighted";
        EXPECT_FALSE(dropped);
        EXPECT_FALSE(grid->pointerAt(4).dropTargeted);
        EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(rig.pad(4)));
    }
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
}

TEST_F(Drops, SeveralFilesSpillFromTheDropOnAndAFilledPadIsReplacedOnlyAfterTheQuestion) {
    rig.cachedPad(5, "Keep", 0.1f, 1.0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(rig.tone("One.wav", 0.1f, 0.5))),
                  QUrl::fromLocalFile(QString::fromStdString(rig.tone("Two.wav", 0.1f, 0.5))),
                  QUrl::fromLocalFile(QString::fromStdString(rig.tone("Three.wav", 0.1f, 0.5)))});
    // Turned down, the question leaves every pad as it was.
    EXPECT_TRUE(dropOn(4, mime).second);
    rig.settle();
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u) << "the filled pad in the way is asked about";
    EXPECT_EQ(rig.pad(5).title, "Keep");
    EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(rig.pad(4)));

    // Agreed to, the files fill the pads from the one dropped on, the filled one included; the scan and
    // probes run off the main thread.
    rig.prompter->alertAnswers = {rig.prompter->alertsAsked[0].buttons.front()};
    EXPECT_TRUE(dropOn(4, mime).second);
    ASSERT_TRUE(rig.waitFor([&] {
        rig.settle();
        return rig.pad(5).title != "Keep" && !rig.pad(6).title.empty();
    })) << rig.store->shell().statusMessage();
    std::set<std::string> titles{rig.pad(4).title, rig.pad(5).title, rig.pad(6).title};
    EXPECT_EQ(titles, (std::set<std::string>{"One", "Two", "Three"}));
}

} // namespace
} // namespace qv::test
