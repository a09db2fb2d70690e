// What a tile shows in each state: the derived look (colours, outline, badge, opacity, items) from the
// pad, the store and the tile's pointer, and the painted result on a rendered page.
#include <QDir>
#include <QPainter>

#include "GridTestSupport.h"
#include "board/grid/PadCardCache.h"
#include "board/grid/PadTileLook.h"
#include "board/grid/PadTilePainter.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "store/playback/Playback.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "support/Fifo.h"
#include "support/MainThreadGaps.h"
#include "support/StalledFiles.h"
#include "support/UnplayableMedia.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

SoundButton soundPad(const std::string& title) {
    SoundButton b;
    b.title = title;
    b.filePath = "/media/" + title + ".wav";
    b.duration = 10;
    return b;
}

struct LookRules : ::testing::Test {
    PadBoardState board;
    LookRules() { board.theme = BoardTheme::resolve("gridline"); }
    PadTileLook look(const SoundButton& b, PadTilePointer pointer = {}) const {
        return PadTileLook::derive(b, board, pointer, PadFileMark::none);
    }
    QColor accent() const { return themeColor(board.theme.accent); }
};

TEST_F(LookRules, ArmedPadDimsTheOthersButNeverAPlayingOne) {
    const auto a = soundPad("A"), other = soundPad("B"), playing = soundPad("C");
    board.instantPlay = false;
    board.selectedId = a.id;
    board.playing = {playing.id};
    const auto la = look(a);
    EXPECT_EQ(la.badge, "ARMED");
    EXPECT_EQ(la.background, withAlpha(accent(), 0.38));
    EXPECT_EQ(la.stroke, accent());
    EXPECT_EQ(la.strokeWidth, 2);
    EXPECT_EQ(la.opacity, 1);
    EXPECT_EQ(look(other).opacity, 0.38);
    EXPECT_EQ(look(playing).opacity, 1);
    EXPECT_EQ(look(playing).background, themeColor(board.theme.btnPlay));

    // Playing and armed: the playing colour wins, the badge stays.
    board.playing.insert(a.id);
    EXPECT_EQ(look(a).background, themeColor(board.theme.btnPlay));
    EXPECT_EQ(look(a).badge, "ARMED");

    // Instant play on: the kind colour with the outline, no badge, nothing dimmed.
    board.instantPlay = true;
    board.playing.clear();
    EXPECT_EQ(look(a).background, themeColor(board.theme.btnIdle));
    EXPECT_EQ(look(a).strokeWidth, 2);
    EXPECT_EQ(look(a).badge, "");
    EXPECT_EQ(look(other).opacity, 1);
}

TEST_F(LookRules, APadsOwnColorTakesTheIdleAndKindCardsAndGivesWayToPlayAndArming) {
    auto pad = soundPad("A");
    const std::uint32_t own = board.theme.padSwatches().front().rgb;
    pad.colorOverride = own;
    struct Case {
        ButtonKind kind;
        bool playing, armed;
        QColor expected;
    };
    const std::vector<Case> cases{
        {ButtonKind::sound, false, false, themeColor(own)},
        {ButtonKind::midi, false, false, themeColor(own)},
        {ButtonKind::sound, true, false, themeColor(board.theme.btnPlay)},
        {ButtonKind::sound, false, true, withAlpha(accent(), 0.38)},
        {ButtonKind::placeholder, false, false, PadTilePalette::placeholder},
    };
    for (const auto& c : cases) {
        pad.kind = c.kind;
        board.playing = c.playing ? std::set<Uuid>{pad.id} : std::set<Uuid>{};
        board.instantPlay = !c.armed;
        board.selectedId = c.armed ? std::optional<Uuid>(pad.id) : std::nullopt;
        EXPECT_EQ(look(pad).background, c.expected) << int(c.kind) << c.playing << c.armed;
    }
}

TEST_F(LookRules, MoveModeMarksSourceAndTargetAndDimsTheRest) {
    const auto a = soundPad("A"), b = soundPad("B"), c = soundPad("C");
    board.moveSourceId = a.id;
    board.moveHoverTargetId = b.id;
    const auto la = look(a), lb = look(b), lc = look(c);
    EXPECT_EQ(la.badge, "MOVE");
    EXPECT_EQ(la.stroke, withAlpha(accent(), 0.9));
    EXPECT_EQ(la.scale, 1.04);
    EXPECT_EQ(la.stacking, 40);
    EXPECT_EQ(lb.strokeWidth, 2.5);
    EXPECT_EQ(lb.stacking, 10);
    EXPECT_EQ(lb.opacity, 1);
    EXPECT_EQ(lc.opacity, 0.38);

    // A file dragged over a tile outside move mode raises it but draws no outline.
    board.moveSourceId.reset();
    board.moveHoverTargetId.reset();
    PadTilePointer over;
    over.dropTargeted = true;
    EXPECT_EQ(look(c, over).strokeWidth, 0);
    EXPECT_EQ(look(c, over).stacking, 10);
    PadTilePointer pressed;
    pressed.pressed = true;
    EXPECT_EQ(look(c, pressed).scale, 0.97);
}

TEST_F(LookRules, SearchKindsAndItems) {
    board.searchTerm = "kick";
    SoundButton titled;
    titled.title = "Kick";
    EXPECT_EQ(look(titled).opacity, 0.28) << "a pad without a file path and not a placeholder never matches";
    SoundButton placeholder;
    placeholder.kind = ButtonKind::placeholder;
    placeholder.title = "KICK OFF";
    EXPECT_TRUE(look(placeholder).searchMatch);
    EXPECT_EQ(look(placeholder).titleLabel, " ");
    EXPECT_EQ(look(placeholder).background, PadTilePalette::placeholder);
    SoundButton emptyPath;
    emptyPath.filePath = "";
    emptyPath.hotkey = "k";
    board.searchTerm = "k";
    EXPECT_TRUE(look(emptyPath).searchMatch) << "an empty file path still counts as one";
    EXPECT_TRUE(look(emptyPath).isEmptySlot);
    EXPECT_FALSE(look(emptyPath).showHotkey) << "empty slots show no items";
    board.searchTerm = "";

    auto video = soundPad("Clip");
    video.kind = ButtonKind::video;
    EXPECT_EQ(look(video).background, PadTilePalette::video);
    EXPECT_TRUE(look(video).showVideo);
    auto midi = soundPad("Hit");
    midi.kind = ButtonKind::midi;
    EXPECT_EQ(look(midi).background, PadTilePalette::midi);
    EXPECT_FALSE(look(midi).showMidi) << "no input note or controller";
    midi.midi->outNote = 60;
    EXPECT_FALSE(look(midi).showMidi) << "output settings alone show nothing";
    midi.midi->inCC = 7;
    EXPECT_TRUE(look(midi).showMidi);

    auto marks = soundPad("Marks");
    marks.markIn = 5;
    marks.markOut = 3;
    EXPECT_EQ(look(marks).shownLength, 0);
    marks.markOut.reset();
    EXPECT_EQ(look(marks).shownLength, 5);

    auto keyed = soundPad("Keyed");
    keyed.hotkey = "q";
    EXPECT_TRUE(look(keyed).showHotkey);
    board.padKeysEnabled = false;
    EXPECT_FALSE(look(keyed).showHotkey) << "needs both the hotkey display and pad keys";
}

// A badge narrows the title's row, so a title that fitted on one line wraps; in a small tile the lines
// must give way instead of running into the subtitle and the length. Each text keeps a band of its own,
// inside the card's content, in every tile size the board lays out at its window sizes and below.
struct CardLayout : LookRules {
    GuiAppFirst gui; // fonts
};

TEST_F(CardLayout, TitleSubtitleAndLengthKeepTheirOwnBandsInEveryTileSize) {
    auto pad = soundPad("Strike Whistle Long Call");
    pad.subtitle = "Call from the umpire at home plate";
    pad.hotkey = "7";
    // Heights from the fonts' lines: margins, the length's row and the spacing between the rows.
    const double t = QFontMetricsF(QVFonts::system(board.fontSize, QFont::DemiBold)).height();
    const double u = QFontMetricsF(QVFonts::system(board.fontSize - 1)).height();
    const double base = 2 * PadTileMetrics::contentMargin +
                        QFontMetricsF(QVFonts::monoDigits(PadTileMetrics::lengthFont)).height() +
                        2 * PadTileMetrics::contentSpacing + 0.5;
    struct Case {
        QSizeF size;
        int titleLines, subtitleLines; // with a badge, which wraps the title at this width
        bool bottomRow = true;
    };
    const std::vector<Case> cases = {
        {{110, base + 2 * t + 2 * u}, 2, 2}, // room for everything
        {{110, base + 2 * t + u}, 2, 1},     // the subtitle's second line gives way first
        {{110, base + t + u}, 1, 1},         // then the title's second line
        {{110, base + t}, 1, 0},             // then the subtitle
        {{60, base}, 1, 0, false},           // the title stays, cut; the length falls off the bottom
    };
    board.selectedId = pad.id;
    board.instantPlay = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        for (const std::string badge : {"ARMED", "MOVE", ""}) {
            SCOPED_TRACE(badge);
            PadBoardState b = board;
            b.moveSourceId.reset();
            if (badge == "MOVE") b.moveSourceId = pad.id;
            if (badge.empty()) b.instantPlay = true;
            const auto l = PadTileLook::derive(pad, b, {}, PadFileMark::none);
            ASSERT_EQ(l.badge, badge);
            const auto parts = PadTilePainter::layoutCard(c.size, pad, l, b);
            const double m = PadTileMetrics::contentMargin;
            const QRectF content = QRectF(QPointF(0, 0), c.size).adjusted(m, m, -m, -m);
            if (!badge.empty()) {
                EXPECT_EQ(parts.titleLines, c.titleLines);
                EXPECT_EQ(parts.subtitleLines, c.subtitleLines);
                EXPECT_FALSE(parts.badge.isEmpty());
                EXPECT_LE(parts.badge.right(), content.right() + 0.5) << "the badge stays on the card";
            }
            EXPECT_GE(parts.titleLines, 1);
            if (!c.bottomRow) {
                EXPECT_TRUE(parts.bottomRow.isEmpty());
                continue;
            }
            ASSERT_FALSE(parts.bottomRow.isEmpty());
            EXPECT_NEAR(parts.bottomRow.bottom(), content.bottom(), 0.01);
            for (const QRectF& r : {parts.title, parts.subtitle, parts.badge}) {
                if (r.isEmpty()) continue;
                EXPECT_FALSE(r.intersects(parts.bottomRow)) << "nothing runs into the length's row";
            }
            if (parts.subtitleLines > 0) {
                EXPECT_GE(parts.subtitle.top(), std::max(parts.title.bottom(), parts.badge.bottom()));
                EXPECT_LE(parts.subtitle.bottom(), parts.bottomRow.top());
            }
        }
    }
}

// The length is measured in the font it is drawn in: the state items beside it are only those that fit,
// so no item covers its last digit, and in a tile too narrow for the length alone the length is made
// smaller, never cut. Tried at every width a board lays tiles out at, fractional ones included.
TEST_F(CardLayout, TheLengthIsNeverCoveredNorCut) {
    auto pad = soundPad("Crowd Bed");
    pad.duration = 900.4;
    pad.markOut.reset();
    pad.hotkey = "w";
    pad.loop = true;
    pad.midi = MidiBinding{};
    pad.midi->inNote = 36;
    board.showHotkey = board.padKeysEnabled = true;
    board.playing = {pad.id};
    const auto l = PadTileLook::derive(pad, board, {}, PadFileMark::missing);
    ASSERT_TRUE(l.showLength && l.showHotkey && l.showMidi && l.showLoop && l.playing && l.missingFile);
    QImage strip(1200, 60, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::black);
    QPainter p(&strip);
    double at = 0;
    for (double w = 40; w <= 160; w += 7.33) {
        SCOPED_TRACE(w);
        const QSizeF size(w, 56);
        const auto parts = PadTilePainter::layoutCard(size, pad, l, board);
        ASSERT_FALSE(parts.bottomRow.isEmpty());
        const auto& row = parts.row;
        EXPECT_EQ(row.lengthText, "15:00");
        const double drawn = QFontMetricsF(row.lengthFont).horizontalAdvance(row.lengthText);
        EXPECT_GE(row.length.width() + 0.01, drawn) << "the whole length, in its own font";
        EXPECT_LE(row.length.right(), parts.bottomRow.right() + 0.01);
        for (const auto& item : row.items) {
            EXPECT_FALSE(item.rect.intersects(row.length)) << "item " << int(item.kind) << " covers the length";
            EXPECT_GE(item.rect.left(), parts.bottomRow.left());
        }
        if (w >= 130) {
            EXPECT_EQ(row.items.size(), 5u) << "a board tile at 1280 × 800 has room for them all";
        }
        if (at + w < strip.width()) PadTilePainter::paintCard(p, QPointF(at, 2), size, pad, l, board);
        at += w + 4;
    }
    p.end();
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    strip.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/tile_lengths_by_width.png"));
}

// The painted page: each state shows where it should, measured on the rendered pixels.
struct TileRender : GridFixture {
    /// The colour in the middle of the tile's left edge, inside the outline (clear of the text).
    /// As 8-bit RGB, so that it compares with a palette colour however that was made.
    QRgb backgroundAt(const QImage& image, int index) const {
        const QRectF r = grid->tileRect(index);
        const double dpr = image.devicePixelRatio();
        return image.pixelColor(QPoint(int((r.left() + 4) * dpr), int(r.center().y() * dpr))).rgb();
    }
    /// Pixels of the tile for which `match` holds.
    int countWhere(const QImage& image, int index, const std::function<bool(const QColor&)>& match) const {
        const double dpr = image.devicePixelRatio();
        const QRect r = QRectF(grid->tileRect(index).topLeft() * dpr, grid->tileRect(index).size() * dpr).toRect();
        int n = 0;
        for (int y = r.top(); y < r.bottom(); ++y)
            for (int x = r.left(); x < r.right(); ++x)
                n += match(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    int countNear(const QImage& image, int index, QColor colour, int tolerance = 24) const {
        return countWhere(image, index, [&](const QColor& c) {
            return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                       std::abs(c.blue() - colour.blue()) <
                   tolerance;
        });
    }
    /// Strongly red pixels: the loop icon's colour, anti-aliased.
    int countReddish(const QImage& image, int index) const {
        return countWhere(image, index, [](const QColor& c) {
            return c.red() > 140 && c.red() > c.green() + 50 && c.red() > c.blue() + 50;
        });
    }
};

TEST_F(TileRender, EveryStateOnOnePage) {
    const auto theme = s->document().theme();
    rig.cachedPad(0, "Walk On", 0.5f, 4.0);
    rig.soundPad(1, "Gone", (rig.media / "gone.wav").string(), 3.0);
    rig.editPad(2, [&](SoundButton& b) {
        b.title = "Horn";
        b.filePath = rig.tone("horn.wav", 0.3f, 2.0);
        b.duration = 2.0;
        b.loop = true;
        b.hotkey = "h";
        b.midi->inNote = 60;
        b.subtitle = "Home goal";
    });
    rig.editPad(3, [&](SoundButton& b) {
        b.kind = ButtonKind::video;
        b.title = "Intro Clip";
    });
    rig.editPad(4, [&](SoundButton& b) {
        b.kind = ButtonKind::midi;
        b.title = "Lights Cue";
    });
    rig.editPad(5, [&](SoundButton& b) {
        b.kind = ButtonKind::placeholder;
        b.title = "SECTION";
    });
    rig.cachedPad(6, "Selected", 0.2f, 5.0);
    settle();
    s->media().waitForChecks();
    settle();

    s->playback().fire(rig.pad(0));
    rig.advance(1.0); // a quarter of the way in; the interface timer has ticked
    s->playback().setSelectedButtonId(rig.pad(6).id);
    settle();
    const QImage image = savePng(*grid, "tile_states");

    EXPECT_EQ(backgroundAt(image, 0), themeColor(theme.btnPlay).rgb()) << "playing";
    EXPECT_GT(countNear(image, 0, QColor(255, 255, 255), 30), 4) << "the progress ring is drawn";
    EXPECT_GT(countNear(image, 0, Qt::black, 30), 40) << "the texts and the dot, in dark ink on the light green";
    EXPECT_GT(countNear(image, 1, PadTilePalette::missing), 12) << "the missing-file mark";
    EXPECT_GT(countReddish(image, 2), 6) << "the loop icon";
    EXPECT_EQ(backgroundAt(image, 3), PadTilePalette::video.rgb());
    EXPECT_EQ(backgroundAt(image, 4), PadTilePalette::midi.rgb());
    EXPECT_EQ(backgroundAt(image, 5), PadTilePalette::placeholder.rgb());
    EXPECT_EQ(backgroundAt(image, 6), themeColor(theme.btnIdle).rgb()) << "selected with instant play keeps its colour";
    EXPECT_GT(countNear(image, 6, themeColor(theme.accent)), 100) << "with the accent outline";
    EXPECT_EQ(backgroundAt(image, 8), PadTilePalette::emptySlot.rgb());

    // Instant play off: the selection is armed and the idle pads dim against the panel.
    s->playback().modes().setInstantPlay(false);
    settle();
    const QImage armed = savePng(*grid, "tile_states_armed");
    EXPECT_NE(backgroundAt(armed, 6), backgroundAt(image, 6));
    EXPECT_NE(backgroundAt(armed, 3), PadTilePalette::video.rgb()) << "dimmed";
    EXPECT_EQ(backgroundAt(armed, 0), themeColor(theme.btnPlay).rgb()) << "a playing pad is never dimmed";
}

// A pad whose file is there but gives no sound wears the missing-file mark, as one whose file is gone;
// drawing the page never waits on a pipe.
TEST_F(TileRender, APadWhoseFileCannotPlayWearsTheMissingMark) {
    const auto bad = makeUnplayableMedia(rig.media.path());
    for (std::size_t i = 0; i < bad.size(); ++i)
        rig.soundPad(int(i), bad[i].title, bad[i].path.string(), 1.0);
    rig.cachedPad(int(bad.size()), "Fine", 0.5f, 1.0);
    FifoHangGuard guard(rig.media.path() / "Pipe.wav");
    settle();
    s->media().waitForChecks(); // the files are asked about off the main thread
    settle();
    const QImage image = savePng(*grid, "tile_unplayable");
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_GT(countNear(image, int(i), PadTilePalette::missing), 12) << bad[i].title;
    EXPECT_EQ(countNear(image, int(bad.size()), PadTilePalette::missing), 0) << "a pad that plays has no mark";
    EXPECT_FALSE(guard.hung());
}

// The page's files on a disk that stops answering (played at the file layer): drawing the page and firing
// its pads ask it nothing on the main thread; the tiles keep their last known marks and the status line
// says which folder does not answer, again once a fire's own words have lapsed.
TEST_F(TileRender, APageOnADiskThatStopsAnsweringKeepsItsMarksAndSaysSo) {
    const auto pad = rig.cachedPad(0, "Walk On", 0.5f, 0.5);
    rig.soundPad(1, "Gone", (rig.media / "gone.wav").string(), 3.0);
    settle();
    s->media().waitForChecks();
    settle();
    ASSERT_TRUE(grid->lookAt(1).missingFile);
    {
        StalledFiles disk({rig.media.path()});
        s->playback().fire(pad); // its play log changes the show: the page is looked at again
        settle();
        rig.advance(std::chrono::duration<double>(MediaChecks::kDeadline).count() + 0.25);
        settle();
        EXPECT_FALSE(grid->lookAt(0).missingFile);
        EXPECT_TRUE(grid->lookAt(1).missingFile) << "the last known mark";
        const std::string said = "Media in " + rig.media.path().string() + " not answering";
        EXPECT_EQ(s->shell().statusMessage().rfind(said, 0), 0u) << s->shell().statusMessage();
        rig.advance(1.0); // the pad has ended: its "Playing" lapses, the folder is said again
        EXPECT_EQ(s->shell().statusMessage().rfind(said, 0), 0u) << s->shell().statusMessage();
        EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
        savePng(*grid, "tile_disk_not_answering");
    }
}

// A show whose one pad's media folder stops answering opens all the same: that tile says its file is not
// known yet, the other plays as usual, the main thread asks the folder nothing, and the tile is filled in
// once the folder answers.
TEST_F(TileRender, AShowWithOneMediaFolderNotAnsweringOpensAndFillsThatTileInLater) {
    // Two pads, one in each of two folders of `prefix`, in a show file of that name.
    auto writeShow = [&](const std::string& prefix) {
        const fs::path share = rig.media / (prefix + "Share"), local = rig.media / (prefix + "Local");
        fs::create_directories(share);
        fs::create_directories(local);
        ShowSet show = ShowSet::empty("Gig");
        auto& pads = show.groups[0].pages[0].buttons;
        for (auto& [slot, title, folder] : {std::tuple{0, "Quiet", share}, std::tuple{1, "Loud", local}}) {
            pads[std::size_t(slot)].kind = ButtonKind::sound;
            pads[std::size_t(slot)].title = title;
            pads[std::size_t(slot)].filePath =
                rig.tone((folder.filename() / (std::string(title) + ".wav")).string(), 0.5f, 0.5);
        }
        const fs::path file = rig.media / "Shows" / (prefix + "Gig.quorvale");
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(writeFileAtomically(file, *json::encodePretty(show).text));
        return std::pair{file, share};
    };
    auto openedAndSettled = [&](const fs::path& file) {
        const bool loaded = settleUntil([&] {
            return s->document().setURL() == file && s->shell().statusMessage().rfind("Loaded", 0) == 0;
        });
        settle();
        return loaded;
    };
    auto longestTurnOpening = [&](const fs::path& file) {
        MainThreadGaps gaps;
        s->files().queue().loadSet(file);
        EXPECT_TRUE(openedAndSettled(file)) << s->shell().statusMessage();
        return gaps.longest();
    };
    // What opening such a show costs the main thread here with every folder answering: a sanitizer build
    // or a loaded machine costs more than a frame for the work itself.
    const auto healthyCost = longestTurnOpening(writeShow("Healthy").first);
    const auto allowed = std::max(MainThreadGaps::allowed(), 3 * healthyCost);
    fs::path share;
    // One long turn may be the machine's own; a wait on the folder comes again on a fresh show in fresh
    // folders, so only a second long turn counts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto [file, stalledShare] = writeShow("Try" + std::to_string(attempt));
        share = stalledShare;
        StalledFiles disk({share});
        const auto cost = longestTurnOpening(file);
        EXPECT_EQ(s->document().show().name, "Gig");
        EXPECT_NE(s->shell().statusMessage().find("media in " + share.string() + " not answering"), std::string::npos)
            << s->shell().statusMessage();
        EXPECT_EQ(grid->lookAt(0).fileMark, PadFileMark::notKnown);
        EXPECT_EQ(grid->lookAt(1).fileMark, PadFileMark::none);
        EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
        savePng(*grid, "tile_not_known_yet");
        if (cost <= allowed) break;
        EXPECT_LT(attempt, 1) << "the longest turn opening it: " << cost.count() << " ms, with every folder answering "
                              << healthyCost.count() << " ms";
    }
    s->media().checks().waitForLateAnswers();
    settle();
    EXPECT_EQ(grid->lookAt(0).fileMark, PadFileMark::none) << "filled in once the folder answers";
    EXPECT_EQ(s->document().show().groups[0].pages[0].buttons[0].filePath, (share / "Quiet.wav").string());
}

TEST_F(TileRender, OnlyTheTilesWhoseStateChangedAreRepainted) {
    rig.cachedPad(0, "One", 0.5f, 2.0);
    rig.cachedPad(1, "Two", 0.5f, 2.0);
    settle();
    grid->grab();
    const int before = grid->cardRenders();
    s->playback().setSelectedButtonId(rig.pad(1).id);
    settle();
    grid->grab();
    EXPECT_EQ(grid->cardRenders() - before, 1) << "one card re-rendered for one selection";
    grid->grab();
    EXPECT_EQ(grid->cardRenders() - before, 1) << "an unchanged page paints from its caches";
}

// The cards are kept by what they show, for every grid: each change of what a tile shows brings a card
// of its own, and a tile brought back to what it showed before (an undo, the sound stopped) takes the
// card painted then, the same to the pixel.
TEST_F(TileRender, AKeptCardIsOnlyTakenForWhatItShows) {
    rig.cachedPad(0, "One", 0.5f, 4.0);
    rig.cachedPad(1, "Two", 0.5f, 4.0);
    s->playback().setSelectedButtonId(rig.pad(0).id); // as the edits and the fire leave it
    settle();
    const auto tile = [&] {
        const QImage image = grid->grab().toImage();
        const double dpr = image.devicePixelRatio();
        const QRectF r = grid->tileRect(0);
        return image.copy(QRectF(r.topLeft() * dpr, r.size() * dpr).toRect());
    };
    const QImage before = tile();
    const Uuid id = rig.pad(0).id;
    const int painted = PadCardCache::shared().renders();
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes{
        {"renamed", [&] { s->editing().renameButton(id, "Uno", std::nullopt, false); }},
        {"coloured", [&] { s->editing().setButtonColor(id, 0x8844cc); }},
        {"playing", [&] { s->playback().fire(rig.pad(0)); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        rig.advance(0.1);
        settle();
        EXPECT_NE(tile(), before) << "a card of its own";
        if (std::string(c.what) == "playing") {
            s->playback().stopAllSounds(false);
            rig.advance(0.2);
        } else {
            ASSERT_TRUE(s->document().undo());
        }
        settle();
        EXPECT_EQ(tile(), before) << "back as it was";
    }
    savePng(*grid, "tile_kept_cards");
    // Each change painted at most its own card; every way back found the one painted first.
    EXPECT_LE(PadCardCache::shared().renders() - painted, int(changes.size()) * 2);
    const int settled = PadCardCache::shared().renders();
    s->editing().renameButton(id, "Uno", std::nullopt, false);
    settle();
    tile();
    ASSERT_TRUE(s->document().undo());
    settle();
    EXPECT_EQ(tile(), before);
    EXPECT_EQ(PadCardCache::shared().renders(), settled) << "the renamed card and the restored one were kept";
}

// The page is composed once and reused; a sounding pad's ring moves on every frame over it, and a pad
// that stops leaves neither ring nor playing colour behind.
TEST_F(TileRender, TheRingMovesOverTheComposedPageAndLeavesWithTheSound) {
    const auto theme = s->document().theme();
    rig.cachedPad(0, "Walk On", 0.5f, 4.0);
    rig.cachedPad(1, "Still", 0.5f, 4.0);
    settle();
    const QImage idle = grid->grab().toImage();
    s->playback().fire(rig.pad(0));
    rig.advance(0.5);
    const QImage early = grid->grab().toImage();
    const int cards = grid->cardRenders();
    rig.advance(1.5);
    const QImage later = savePng(*grid, "tile_ring_moving");
    EXPECT_EQ(grid->cardRenders(), cards) << "the frames come from the cached cards";
    const QColor white(255, 255, 255);
    EXPECT_GT(countNear(later, 0, white, 30), countNear(early, 0, white, 30)) << "the ring has grown";
    EXPECT_EQ(countWhere(later, 1, [&](const QColor& c) { return c != early.pixelColor(0, 0); }),
              countWhere(early, 1, [&](const QColor& c) { return c != early.pixelColor(0, 0); }))
        << "the still pad is painted the same";

    s->playback().stopAllSounds(false);
    rig.advance(0.2);
    settle();
    const QImage stopped = savePng(*grid, "tile_ring_stopped");
    EXPECT_EQ(backgroundAt(stopped, 0), themeColor(theme.btnIdle).rgb());
    EXPECT_EQ(countNear(stopped, 0, white, 30), countNear(idle, 0, white, 30)) << "no ring, bar or dot left";
}

} // namespace
} // namespace qv::test
