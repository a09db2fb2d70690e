// Files onto the Audio Editor's timeline: placed end to end as one undo step once their lengths are read
// off the main thread, non-media skipped, and each background import applied back to its clip by id.
#include "EditorRig.h"

#include "audio_editor/MiniDawImport.h"
#include "audio_editor/MiniDawWarmUps.h"
#include "platform/core/DetachedPool.h"
#include "platform/core/ShareWork.h"
#include "support/EventLoop.h"
#include "support/Fifo.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <fstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using audioeditor::MiniDawImport;

// Stands in for the file dialog: it returns the paths set by the test and keeps the message it was
// asked with. It ignores the set of extensions, so a test can hand over files that a dialog might
// filter out.
struct ScriptedChooser final : audioeditor::MediaFileChooser {
    std::vector<fs::path> answer;
    std::string asked;
    std::vector<fs::path> chooseMedia(const std::string& message, const std::set<std::string>&) override {
        asked = message;
        return answer;
    }
};

class AudioEditorImport : public ::testing::Test {
protected:
    AudioEditorImport() : state(rig.make()), import(state) {
        state.appear();
        // Replaced after appear(), so the list records only the warm-ups asked for from here on,
        // in their order.
        state.layout.warmPreviewMedia = [this] { warmed.push_back("media"); };
        state.layout.warmWaveformOverviews = [this] { warmed.push_back("overviews"); };
        // Counts finished imports, including those that change nothing; answer() waits on this
        // count.
        QObject::connect(&import, &MiniDawImport::importSettled, [this] { ++settled; });
    }

    // Writes one channel of a constant 0.1 at 48000 samples a second, so the length is exact: 2 s
    // is 96000 samples. The content is WAV whatever extension the name has.
    fs::path wav(const std::string& name, double seconds) {
        const auto path = rig.folder / name;
        writeWav(path, {std::vector<float>(std::size_t(seconds * 48000), 0.1f)}, 48000, 16);
        return path;
    }
    // The content is plain words whatever the name says, so "words.mp3" passes for media by its
    // extension but not by what it holds.
    fs::path text(const std::string& name) {
        const auto path = rig.folder / name;
        std::ofstream(path) << "not audio at all";
        return path;
    }
    // Refers into the live session, so call it again after each change rather than keeping a
    // reference to a clip.
    const std::vector<MiniDawClip>& clips(int track) const { return state.session().tracks[std::size_t(track)].clips; }
    /// The placements have had their lengths and landed.
    bool placed() {
        return rig.waitFor([&] { return import.waitingPlacements() == 0; });
    }
    // Separate from placed(), because a clip can stand on the timeline while its import is still
    // running.
    bool settleImports() {
        return rig.waitFor([&] { return import.pendingImports() == 0; });
    }
    /// Imports answered by the test: each call gets a promise the test fulfils.
    void scriptImports() {
        import.importer = [this](const fs::path&, const std::optional<fs::path>&) {
            // Kept in the order of the calls, so answer(i) settles the i-th import that was
            // started. The promise is started before its future is handed out, and it stays open
            // until the test finishes it.
            promises.push_back(std::make_unique<QPromise<MiniDawMedia::ImportResult>>());
        promises.back()->start();
        return promises.back()->future();
    };
} void answer(std::size_t i, MiniDawMedia::ImportResult result) {
    // Read before the promise is finished, so the wait needs a settlement that came after this
    // answer and can't be met by an earlier one.
    const int before = settled;
    promises[i]->addResult(result);
    promises[i]->finish();
    ASSERT_TRUE(rig.waitFor([&] { return settled > before; }));
}

// Members are initialised in the order they are declared: the rig first, then the state it makes,
// then the import working on that state. Reordering them would use a rig that doesn't exist yet.
EditorRig rig;
audioeditor::MiniDawEditorState& state;
MiniDawImport import;
std::vector<std::string> warmed;
int settled = 0;
std::vector<std::unique_ptr<QPromise<MiniDawMedia::ImportResult>>> promises;
}; // namespace

TEST_F(AudioEditorImport, ThreeFilesFromThePlayheadEndToEndAsOneUndoStep) {
    // The upper-case extension of the second file must be accepted and dropped from the clip's
    // name like the others.
    const auto a = wav("a.wav", 2), b = wav("b.WAV", 3), c = wav("c.wav", 4);
    state.selectedTrackId = state.session().tracks[1].id;
    // The playhead sets the start of the batch, and the selected channel, here 1, receives it.
    rig.fake->head = 10;
    ScriptedChooser chooser;
    chooser.answer = {a, b, c};
    import.importAudio(chooser);
    ASSERT_TRUE(placed());

    EXPECT_EQ(chooser.asked, "Import media with audio (mp3, wav, mp4, mov…) at the playhead");
    ASSERT_EQ(clips(1).size(), 3u);
    // Each start is the previous start plus the previous length: 10, then 10 + 2 = 12, then 12 + 3
    // = 15.
    const double starts[] = {10, 12, 15}, lengths[] = {2, 3, 4};
    const char* names[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(clips(1)[i].timelineStart, starts[i], 1e-6);
        EXPECT_NEAR(clips(1)[i].duration, lengths[i], 1e-6);
        EXPECT_EQ(clips(1)[i].name, names[i]);
        EXPECT_EQ(clips(1)[i].gain, 1.0);
        EXPECT_FALSE(clips(1)[i].volumeEnvelope);
    }
    // The last clip of the batch ends up selected.
    EXPECT_EQ(state.selectedClipId, clips(1)[2].id);
    EXPECT_EQ(state.selectedTrackId, state.session().tracks[1].id);
    EXPECT_EQ(state.statusLocal, "Placed 3 · media warming…");
    // One warm-up of each kind for the whole batch, not one for each file.
    EXPECT_EQ(warmed, (std::vector<std::string>{"media", "overviews"}));
    EXPECT_EQ(rig.store->document().undoMenuTitle(), "Undo Audio Editor · import 3 files");
    // The last clip ends at 15 + 4 = 19 s, and the canvas leaves a minute after it: 79.
    EXPECT_GE(*state.session().fixedLength, 79.0);

    // Audio files are used where they lie: paths and lengths stay.
    ASSERT_TRUE(settleImports());
    EXPECT_EQ(clips(1)[0].filePath, a.string());
    EXPECT_NEAR(clips(1)[2].duration, 4, 1e-6);

    // Lets the editor's debounced work run before the undo, so that the undo meets a settled
    // document.
    rig.wait(0.2);
    ASSERT_TRUE(rig.store->document().undo());
    EXPECT_TRUE(clips(1).empty()) << "one undo takes the whole batch away";
}

TEST_F(AudioEditorImport, NonMediaFilesAreSkippedAndTheRestCloseUp) {
    // The text file stands between the two sounds, so a gap left for it would show: the second
    // clip must start at 3 + 1 = 4.
    const auto a = wav("a.wav", 1), notes = text("notes.txt"), b = wav("b.wav", 2);
    import.addFiles({a, notes, b}, 0, 3);
    ASSERT_TRUE(placed());
    ASSERT_EQ(clips(0).size(), 2u);
    EXPECT_NEAR(clips(0)[0].timelineStart, 3, 1e-6);
    EXPECT_NEAR(clips(0)[1].timelineStart, 4, 1e-6);
    EXPECT_EQ(state.statusLocal, "Placed 2 · media warming…");

    import.placeClipImmediately(notes, 0, 0, std::nullopt, 0, std::nullopt, true);
    // Read without waiting, because a file refused for its type is reported during the call
    // itself. The two clips placed before stay.
    EXPECT_EQ(state.statusLocal, "Not media · notes.txt");
    EXPECT_EQ(clips(0).size(), 2u);
    ASSERT_TRUE(settleImports());
}

TEST_F(AudioEditorImport, AFileTheImportRefusesPlacesNothingAndSaysWhy) {
    // The editor's own importer: what it refuses leaves no clip and no undo step, only its reason.
    const auto good = wav("good.wav", 1);
    // Opening a named pipe for reading normally blocks until someone opens it for writing, so an
    // import that tried it like an ordinary file would hang.
    Fifo pipe(rig.folder / "pipe");
    ASSERT_TRUE(pipe.made());
    const auto unreadable = text("locked.wav");
    fs::permissions(unreadable, fs::perms::none);
    // Removing the permissions doesn't stop the superuser, so the test checks whether the file can
    // still be read and skips that row if it can.
    const bool rootReads = std::ifstream(unreadable).good();
    const auto silentFilm = rig.folder / "silent.mp4"; // its header gives a length, it holds no sound
    ASSERT_TRUE(writeFilm(silentFilm, false));
    // The second field is only a part of the expected status, searched for within it. Some rows
    // pin the whole sentence, others just the file's name.
    const struct {
        fs::path file;
        std::string said;
    } refused[] = {
        {"/proc/self/environ", "environ"},
        {pipe.path(), "pipe"},
        {text("words.mp3"), "No usable audio track in words.mp3"},
        {unreadable, "locked.wav"},
        {silentFilm, "No usable audio track in silent.mp4"},
    };
    for (const auto& r : refused) {
        if (r.file == unreadable && rootReads) continue; // the superuser reads any file
        SCOPED_TRACE(r.file.string());
        // Compared again after each attempt, so a refused file that still left a step in the undo
        // list is caught.
        const std::string undoBefore = rig.store->document().undoMenuTitle();
        import.addFiles({r.file}, 0, 0);
        ASSERT_TRUE(placed());
        ASSERT_TRUE(settleImports());
        EXPECT_TRUE(clips(0).empty());
        EXPECT_EQ(rig.store->document().undoMenuTitle(), undoBefore);
        EXPECT_NE(state.statusLocal.find(r.said), std::string::npos) << state.statusLocal;

        // The same placed alone with a length given, as a pad's audio is.
        state.statusLocal.clear();
        import.placeClipImmediately(r.file, 0, 0, std::string("Pad"), 0, 2.0, true);
        // The given length of 2 s must not let a refused file through. The status was cleared
        // above, so the reason found below has to come from this second attempt.
        ASSERT_TRUE(placed());
        ASSERT_TRUE(settleImports());
        EXPECT_TRUE(clips(0).empty());
        EXPECT_EQ(rig.store->document().undoMenuTitle(), undoBefore);
        EXPECT_NE(state.statusLocal.find(r.said), std::string::npos) << state.statusLocal;
    }
    // In a batch the others are placed, close together; a film with sound is taken.
    const auto film = rig.folder / "film.mp4";
    ASSERT_TRUE(writeFilm(film));
    import.addFiles({"/proc/self/environ", good, pipe.path(), silentFilm, good, film}, 0, 5);
    ASSERT_TRUE(placed());
    ASSERT_TRUE(settleImports());
    // The same good file, given twice, makes two clips. At 1 s each they stand at 5 and 6, and the
    // film follows at 7.
    ASSERT_EQ(clips(0).size(), 3u);
    EXPECT_NEAR(clips(0)[0].timelineStart, 5, 1e-6);
    EXPECT_NEAR(clips(0)[1].timelineStart, 6, 1e-6);
    EXPECT_NEAR(clips(0)[2].timelineStart, 7, 1e-6);
    EXPECT_EQ(clips(0)[2].name, "film");
    // The title counts the six files handed over, not the three that were placed.
    EXPECT_EQ(rig.store->document().undoMenuTitle(), "Undo Audio Editor · import 6 files");
}

TEST(AudioEditorImportBatch, EdgesTable) {
    struct Row {
        const char* what;
        std::vector<std::string> files;
        int track;
        double at;
        const char* status;
        const char* undo; // the undo title afterwards
        std::size_t placed;
        double firstStart;
    };
    // A bare "Undo" means that no step was made. A start of -5 is moved to 0, and channel index 4
    // is refused because the session has channels 0 to 3.
    const Row rows[] = {
        {"no files", {}, 0, 0, "Drop had no files", "Undo", 0, 0},
        {"one file", {"one.wav"}, 0, 2, "Placed 1 · media warming…", "Undo Audio Editor · import", 1, 2},
        {"a file without an extension",
         {"bare"},
         2,
         1,
         "Placed 1 · media warming…",
         "Undo Audio Editor · import",
         1,
         1},
        {"before the start", {"one.wav"}, 3, -5, "Placed 1 · media warming…", "Undo Audio Editor · import", 1, 0},
        {"a fifth channel",
         {"one.wav", "one.wav"},
         4,
         0,
         "Could not place dropped files",
         "Undo",
         0,
         0}, // nothing placed: no step
    };
    // Every row gets its own rig, so undo titles and clips from one row can't reach the next.
    for (const auto& row : rows) {
        EditorRig rig;
        auto& state = rig.make();
        MiniDawImport import(state);
        std::vector<fs::path> files;
        for (const auto& name : row.files) {
            files.push_back(rig.folder / name);
            // Real sound is written even under the name "bare", so that row shows that a missing
            // extension alone doesn't rule a file out.
            writeWav(files.back(), {std::vector<float>(48000, 0.1f)}, 48000, 16);
        }
        import.addFiles(files, row.track, row.at);
        EXPECT_TRUE(rig.waitFor([&] { return import.waitingPlacements() == 0; })) << row.what;
        EXPECT_EQ(state.statusLocal, row.status) << row.what;
        EXPECT_EQ(rig.store->document().undoMenuTitle(), row.undo) << row.what;
        EXPECT_EQ(std::size_t(EditorRig::clipCount(state.session())), row.placed) << row.what;
        // With nothing placed there is no first clip to look at, and in the fifth-channel row no
        // such track either.
        if (row.placed) {
            EXPECT_DOUBLE_EQ(state.session().tracks[std::size_t(row.track)].clips[0].timelineStart, row.firstStart)
                << row.what;
        }
        // Imports are waited out before the import object and the state are destroyed at the end
        // of the pass.
        EXPECT_TRUE(rig.waitFor([&] { return import.pendingImports() == 0; }));
    }
}

TEST_F(AudioEditorImport, SinglePlacementLengthsNamesAndCanvas) {
    const auto tone = wav("tone.wav", 3);
    const auto junk = text("clip.mp4"); // no length can be read from it
    // The offset is how far into the file the clip begins, and the hint is a length supplied by
    // the caller, which may replace the one read from the file.
    struct Row {
        const char* what;
        fs::path file;
        double at;
        std::optional<std::string> title;
        double offset;
        std::optional<double> hint;
        double duration;
        const char* name;
    };
    // The tone is 3 s long. An offset of 1 leaves 2, and an offset of 5 would leave -2, so the
    // floor of 0.1 applies. A hint of 0.05 is ignored in favour of the file's 3 s, while 0.06 is
    // used but raised to 0.1. Titles lose the space around them, and a blank one falls back to the
    // file's name without its extension.
    const Row rows[] = {
        {"the file's own length", tone, 0, std::nullopt, 0, std::nullopt, 3, "tone"},
        {"less its offset", tone, 0, std::string("  Walk-in \n"), 1, std::nullopt, 2, "Walk-in"},
        {"an offset past the end", tone, 0, std::string("   "), 5, std::nullopt, 0.1, "tone"},
        {"a usable hint", tone, 0, std::nullopt, 0, 1.5, 1.5, "tone"},
        {"a hint too short to use", tone, 0, std::nullopt, 0, 0.05, 3, "tone"},
        {"a tiny hint floored", tone, 0, std::nullopt, 0, 0.06, 0.1, "tone"},
        {"no readable length", junk, 0, std::nullopt, 0, std::nullopt, 2, "clip"},
    };
    // With the imports held by the test, no result can change a length while the placement's own
    // figure is being checked.
    scriptImports();
    for (const auto& row : rows) {
        const auto id = import.placeClipImmediately(row.file, 2, row.at, row.title, row.offset, row.hint, true);
        // The id is returned at once, before the clip has landed, so the clip is looked up only
        // after placed().
        ASSERT_TRUE(id) << row.what;
        if (row.file == junk) {
            // No length: placed once its import has taken the file.
            ASSERT_TRUE(rig.waitFor([&] { return promises.size() == 7; })) << row.what;
            promises.back()->addResult(MiniDawMedia::ImportResult{junk, false, true, std::nullopt});
            promises.back()->finish();
        }
        ASSERT_TRUE(placed()) << row.what;
        // Searched by id because channel 2 keeps the clips of the earlier rows.
        const auto& placed =
            *std::find_if(clips(2).begin(), clips(2).end(), [&](const MiniDawClip& c) { return c.id == *id; });
        EXPECT_NEAR(placed.duration, row.duration, 1e-6) << row.what;
        EXPECT_EQ(placed.name, row.name) << row.what;
        EXPECT_EQ(state.selectedClipId, *id);
    }
    EXPECT_EQ(rig.store->document().undoMenuTitle(), "Undo Audio Editor · place clip");

    // The canvas grows a minute past a clip at 100 s, and never past a day.
    const auto late = import.placeClipImmediately(tone, 0, 97, std::nullopt, 0, std::nullopt, false);
    ASSERT_TRUE(late);
    ASSERT_TRUE(placed());
    // The 3 s clip at 97 ends at 100, and a minute more makes 160.
    EXPECT_DOUBLE_EQ(*state.session().fixedLength, 160);
    import.placeClipImmediately(tone, 0, 86399, std::nullopt, 0, std::nullopt, false);
    ASSERT_TRUE(placed());
    // 86399 + 3 + 60 would pass the 86400 seconds of a day, so the canvas stops there.
    EXPECT_DOUBLE_EQ(*state.session().fixedLength, 86400);
    // A channel outside 0 to 3 gives no id, on either side of the range.
    EXPECT_FALSE(import.placeClipImmediately(tone, 4, 0, std::nullopt, 0, std::nullopt, false));
    EXPECT_FALSE(import.placeClipImmediately(tone, -1, 0, std::nullopt, 0, std::nullopt, false));
    // Settles the imports still open. Index 6 is the junk file's promise, finished in the loop
    // above, so it must not be answered again.
    for (std::size_t i = 0; i < promises.size(); ++i)
        if (i != 6) answer(i, {});
}

TEST_F(AudioEditorImport, TheImportRewritesThePathAndCorrectsTheLength) {
    scriptImports();
    const auto movie = wav("movie.mp4", 2); // its header gives a length: placed before its import runs
    const auto extracted = wav("movie.m4a.wav", 3);
    import.addFiles({movie, movie, movie, movie}, 0, 0);
    ASSERT_TRUE(placed());
    ASSERT_EQ(clips(0).size(), 4u);
    // The ids are taken now because the erase below shifts the later clips' indices.
    const Uuid kept = clips(0)[0].id, shortened = clips(0)[1].id, deleted = clips(0)[2].id, failed = clips(0)[3].id;
    EXPECT_NEAR(clips(0)[0].duration, 2, 1e-6) << "placed at its header's length";

    // The operator shortens one clip and deletes another while the imports run.
    MiniDawSession s = state.session();
    // The edit is made on a copy and put back whole. The length is changed before the erase,
    // though erasing index 2 would leave index 1 in place anyway.
    s.tracks[0].clips[1].duration = 1;
    s.tracks[0].clips.erase(s.tracks[0].clips.begin() + 2);
    state.setSession(s);
    // A copy, not a reference, so the comparison below can notice a change.
    const auto before = state.session();

    answer(2, {extracted, true, false, std::nullopt});
    EXPECT_EQ(state.session(), before) << "a deleted clip's result changes nothing";

    answer(0, {extracted, true, false, std::nullopt});
    // Returns a copy of the clip as it is now. The id must still be on channel 0, since the search
    // result is used without a check.
    const auto find = [&](const Uuid& id) {
        return *std::find_if(clips(0).begin(), clips(0).end(), [&](const MiniDawClip& c) { return c.id == id; });
    };
    EXPECT_EQ(find(kept).filePath, extracted.string());
    // This clip still had the 2 s it was placed with, so the extracted file's 3 s replace them.
    EXPECT_NEAR(find(kept).duration, 3, 1e-6);
    EXPECT_EQ(state.statusLocal, "Audio ready · movie");

    answer(1, {extracted, false, false, std::nullopt});
    EXPECT_EQ(find(shortened).filePath, extracted.string());
    // The path is rewritten here as well, but 1 s is no longer the length it was placed with, so
    // it counts as the operator's choice.
    EXPECT_NEAR(find(shortened).duration, 1, 1e-6) << "the operator's length stays";

    answer(3, {std::nullopt, false, false, std::string("No usable audio track in movie.mp4")});
    // A failed import keeps the clip with its first path and length; only the status reports the
    // reason.
    EXPECT_EQ(find(failed).filePath, movie.string());
    EXPECT_NEAR(find(failed).duration, 2, 1e-6);
    EXPECT_EQ(state.statusLocal, "No usable audio track in movie.mp4");
    // Checked after all four answers, so no later result has brought the deleted clip back.
    EXPECT_EQ(std::count_if(clips(0).begin(), clips(0).end(), [&](const MiniDawClip& c) { return c.id == deleted; }),
              0);
}

// A disk that stops answering holds the reading of an imported clip's length and the preview's opening of
// the clips' files (ahead of a run or for a press of play) on worker threads, so the main thread asks it
// nothing (and the window never freezes); once it answers, the clip lands or sounds as it would on a
// healthy disk, unless the editor closed meanwhile.
TEST(AudioEditorStalledDisk, ImportingAndOpeningTheEditorLeaveTheDiskToWorkers) {
    EditorRig rig;
    const auto disk = rig.folder / "disk";
    fs::create_directories(disk);
    const auto take = disk / "take.wav";
    writeWav(take, {std::vector<float>(3 * 48000, 0.1f)}, 48000, 16);
    MiniDawSession withTake = MiniDawSession::blank("Mix");
    withTake.tracks[2].clips.push_back(fileClip(take, "take", 0, 3));
    // Stored in the show, so that each editor opened below can find a clip whose file lies on the
    // disk about to stall.
    rig.store->document().editShow([&](ShowSet& show) { show.miniDawSession = withTake; });
    enum class Case { opening, importing, closingWhileRead, playing };
    // The cases share one rig and one show, so what one leaves behind is there for the next;
    // playing comes after closing and resets its clip for that reason.
    for (const Case c : {Case::opening, Case::importing, Case::closingWhileRead, Case::playing}) {
        const char* what = c == Case::opening     ? "opening over a clip"
                           : c == Case::importing ? "import"
                           : c == Case::playing   ? "play over a clip not opened yet"
                                                  : "closing";
        // The store's own preview and the window's warm-ups.
        auto state = makeEditorState(*rig.store, MiniDawSession::blank("Mix"), rig.store->makeMiniDawPreview());
        // Opened before the stall (its reading of the show's mix is not what is looked at here), then the
        // window's warm-ups as the opening runs them.
        state->appear();
        if (c == Case::playing) {
            // The clip plays the file on the disk, whether or not the copy into the project that the closing
            // before began has landed yet.
            MiniDawSession s = state->session();
            s.tracks[2].clips = {fileClip(take, "take", 0, 3)};
            state->setSession(std::move(s));
        }
        // The hooks are stored in the state itself, so they capture a plain pointer; a shared
        // owner would make the state keep itself alive.
        auto* editor = state.get();
        state->layout.warmPreviewMedia = [editor] { audioeditor::warmPreviewMedia(*editor); };
        state->layout.warmWaveformOverviews = [editor] { audioeditor::warmWaveformOverviews(*editor); };
        auto& import = MiniDawImport::of(*state);
        const std::string undoBefore = rig.store->document().undoMenuTitle();
        // Begins only once the editor is open and its clip is set, as calls on this folder are
        // held from here until lift().
        StalledFiles stall({disk});
        auto& preview = state->preview();
        if (c == Case::opening) {
            state->layout.warmWaveformOverviews();
            state->layout.warmPreviewMedia();
        } else if (c == Case::playing) {
            ASSERT_EQ(state->session().tracks[2].clips.size(), 1u);
            preview.play(state->session(), 0);
        } else {
            import.addFiles({take}, 1, 4);
        }
        // Makes sure that a worker is really held before the main thread is judged. Otherwise the
        // check below could pass just because nothing had reached the disk yet.
        ASSERT_TRUE(stall.waitForStalledCalls(1)) << what << ": no worker reached the disk";
        rig.settle();
        const auto asked = stall.mainThreadPaths();
        // The message is built only if the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(asked.empty()) << what << ": the main thread asked the stalled disk: " << asked.front();
        if (c == Case::playing) {
            rig.advance(0.05);
            EXPECT_TRUE(preview.isPlaying()) << "the press answers at once";
            // The transport runs while the clip is silent, because its file isn't open yet.
            EXPECT_EQ(recentPeak(rig, 0.05), 0.0f) << "sounding before its file was open";
        }
        if (c == Case::importing || c == Case::closingWhileRead) {
            EXPECT_TRUE(state->session().tracks[1].clips.empty()) << "placed before its length was read";
            // The file counts as a pending import even before it has a clip.
            EXPECT_EQ(import.pendingImports(), 1);
        }
        // Closes the editor while the length is still being read, so the answer arrives after the
        // close.
        if (c == Case::closingWhileRead) state->disappear();

        stall.lift();
        if (c == Case::playing) {
            ASSERT_TRUE(rig.waitFor([&] { return preview.warmingFiles() == 0; })) << what;
            rig.advance(0.1);
            EXPECT_TRUE(preview.isPlaying()) << preview.transportNote();
            // The file holds a constant 0.1, so a peak above 0.05 means that the clip is really
            // heard.
            EXPECT_GT(recentPeak(rig, 0.05), 0.05f) << "the clip joins the run once its file is open";
            preview.stop();
        }
        if (c == Case::importing || c == Case::closingWhileRead) {
            // The closed editor's import must also come to an end; its result is dropped, not left
            // pending.
            ASSERT_TRUE(rig.waitFor([&] { return import.pendingImports() == 0; })) << what;
        }
        if (c == Case::importing) {
            const auto& clips = state->session().tracks[1].clips;
            ASSERT_EQ(clips.size(), 1u);
            // The start asked for before the stall is kept, and the 3 s come from the file once it
            // can be read.
            EXPECT_NEAR(clips[0].timelineStart, 4, 1e-6);
            EXPECT_NEAR(clips[0].duration, 3, 1e-6);
            EXPECT_EQ(clips[0].filePath, take.string());
            EXPECT_EQ(state->selectedClipId, clips[0].id);
            EXPECT_EQ(state->statusLocal, "Placed 1 · media warming…");
            EXPECT_EQ(rig.store->document().undoMenuTitle(), "Undo Audio Editor · import");
        }
        if (c == Case::closingWhileRead) {
            EXPECT_TRUE(state->session().tracks[1].clips.empty()) << "placed into a closed editor";
            EXPECT_EQ(rig.store->document().undoMenuTitle(), undoBefore);
        }
        // Waits for the worker threads to finish, so none of this case's work runs on into the
        // next one or outlives the stall object.
        EXPECT_TRUE(settleUntil([] { return detachedPool().activeThreadCount() == 0 && ShareWork::allThreads() == 0; }))
            << what;
        // Had the guard ended the stall early, the checks made while the disk was held would prove
        // nothing.
        EXPECT_FALSE(stall.guardLifted()) << what;
    }
}

TEST_F(AudioEditorImport, ResolvingStoredPaths) {
    const auto tone = wav("tone.wav", 1);
    // No path, an empty one and a path whose file is gone all give no result, while an existing
    // file's path comes back unchanged.
    EXPECT_FALSE(import.resolveAudioPath(std::nullopt));
    EXPECT_FALSE(import.resolveAudioPath(std::string()));
    EXPECT_FALSE(import.resolveAudioPath((rig.folder / "gone.wav").string()));
    EXPECT_EQ(import.resolveAudioPath(tone.string()), tone.string());
}

} // namespace qv::test
} // namespace qv::test
