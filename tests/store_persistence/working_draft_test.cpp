/*
 * Drives the working draft through real files: a show and its meta are written as a pair, the
 * files are then aged, damaged, renamed or removed, and loadForRecovery is asked what it brings
 * back. Its answer is a restored show with a message, an unreadable draft kept aside, or nothing.
 * The functions of ProjectDraft are static and remember within the process that legacy names were
 * already moved, so a test that needs a second start-up calls resetForTesting first.
 */
#include "PersistenceFixture.h"
#include "model/json/JsonCodec.h"

using namespace qv;
using test::PersistenceFixture;
namespace fs = std::filesystem;

namespace {

// Takes the show by value, so the caller's own stays as it was. The show must already hold stacks
// with at least one entry, since both are dereferenced unchecked.
ShowSet withStep(ShowSet s) {
    s.stacks->front().steps.push_back(StackStep{});
    return s;
}

// Records a path in the first button without creating a file there: for recovery, a button that
// names a file is enough to count as media.
ShowSet withMedia(ShowSet s) {
    s.groups[0].pages[0].buttons[0].filePath = "/media/intro.wav";
    return s;
}

// The assertion returns from this helper alone, so after a failed encoding the calling test
// carries on without a document.
void writeShowDocument(const fs::path& p, const ShowSet& s) {
    const auto text = json::encodePretty(s);
    ASSERT_TRUE(text);
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement. The contents are
    // therefore on file before a caller sets the modification time, which a later flush would
    // overwrite.
    std::ofstream(p, std::ios::binary) << *text.text;
}

} // namespace

TEST_F(PersistenceFixture, FlushWritesBundleThenMetaAndLoadsItBack) {
    const ShowSet s = withMedia(show("Match Night"));
    writeDraft(s, meta(s, true));
    const auto bundle = ProjectDraft::decodeBundle(read(draftDir() / "working-draft.quorvale.json"));
    const auto metaFile = ProjectDraft::decodeMeta(read(draftDir() / "working-draft-meta.json"));
    ASSERT_TRUE(bundle && metaFile);
    // The bundle carries its own copy of the meta, and the separate meta file must agree with it.
    EXPECT_EQ(bundle->meta, *metaFile);
    EXPECT_EQ(bundle->show, s);

    const auto load = ProjectDraft::loadForRecovery();
    ASSERT_TRUE(load.restored);
    EXPECT_FALSE(load.unreadable);
    EXPECT_EQ(load.restored->show, s);
    EXPECT_EQ(load.restored->message, "Restored unsaved work for “Match Night”");
}

TEST_F(PersistenceFixture, FailedBundleWriteLeavesTheMetaFileAlone) {
    const ShowSet s = show("A");
    writeDraft(s, meta(s));
    const std::string oldMeta = read(draftDir() / "working-draft-meta.json");
    // A folder where the bundle goes cannot be replaced by a file.
    fs::remove(draftDir() / "working-draft.quorvale.json");
    // The child makes the folder non-empty, so even a plain remove could not clear it out of the
    // way.
    fs::create_directories(draftDir() / "working-draft.quorvale.json" / "x");
    std::string err;
    // The new meta text differs from the old one, so a meta file written before the bundle, or in
    // spite of its failure, would show in the last comparison.
    EXPECT_FALSE(ProjectDraft::writeWorkingDraft("{}", "{\"new\":1}", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(read(draftDir() / "working-draft-meta.json"), oldMeta);
}

// Which show start-up brings back, and with which words, from a clean or dirty draft and the
// project document it names.
TEST_F(PersistenceFixture, LoadForRecoveryChoosesBetweenDraftAndProject) {
    // The ages 99, 100 and 101 put a document before, level with or after the draft; -1 lies
    // outside them and means that no document is written.
    constexpr int draftAge = 100, noDocument = -1;
    struct Case {
        const char* name;
        bool dirty, steps, media;
        bool recorded; // the draft names a project document
        int docAge;    // its modification time beside the draft's 100, or noDocument
        bool damaged;
        const char* message;
    };
    // A dirty draft wins outright. A clean one wins when it is newer, as with 100 against 99; on a
    // tie at 100 its steps still win, but media alone does not, and the project opens. A damaged
    // project at 100 would have been opened had it been readable, so the draft steps in.
    const Case cases[] = {
        {"dirty wins even against a newer project", true, false, false, true, 101, false,
         "Restored unsaved work for “Draft Show”"},
        {"no project, with steps", false, true, false, false, noDocument, false,
         "Restored session “Draft Show” from working cache"},
        {"no project, with media", false, false, true, false, noDocument, false,
         "Restored session “Draft Show” from working cache"},
        {"no project, nothing in it", false, false, false, false, noDocument, false,
         "Restored last session “Draft Show”"},
        {"project gone", false, false, false, true, noDocument, false, "Restored last session “Draft Show”"},
        {"draft newer than project", false, false, false, true, 99, false, "Restored session “Draft Show”"},
        {"same age, with steps", false, true, false, true, 100, false, "Restored stacks for “Draft Show”"},
        {"same age, project readable", false, false, true, true, 100, false, "Opened last project “Document Show”"},
        {"project newer and readable", false, false, false, true, 101, false, "Opened last project “Document Show”"},
        {"project damaged", false, false, false, true, 100, true, "Restored last session “Draft Show”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowSet s = show("Draft Show");
        if (c.steps) s = withStep(s);
        if (c.media) s = withMedia(s);
        // The case name gives every case its own folder, so a document written for an earlier one
        // cannot be found by "project gone", which names a path where nothing exists.
        const fs::path doc = docs / c.name / "Doc.quorvale";
        std::optional<fs::path> recorded;
        if (c.recorded) recorded = doc;
        auto m = meta(s, c.dirty, recorded);
        m.lastSavedAt = Date{1.6e9};
        m.session = ProjectDraft::SessionUI{.stackPlayhead = 2};
        writeDraft(s, m);
        // The age is set after the write, because writing the draft gives the file a fresh
        // modification time.
        setAge(draftDir() / "working-draft.quorvale.json", draftAge);
        if (c.docAge != noDocument) {
            if (c.damaged) {
                write(doc, "{ not a show");
            } else {
                writeShowDocument(doc, show("Document Show"));
            }
            setAge(doc, c.docAge);
        }

        const auto load = ProjectDraft::loadForRecovery();
        ASSERT_TRUE(load.restored);
        EXPECT_EQ(load.restored->message, c.message);
        // The expected show follows from the message: a text starting with "Opened" stands for the
        // project's show, any other for the draft's.
        const bool fromProject = std::string_view(c.message).starts_with("Opened");
        EXPECT_EQ(load.restored->show.name, fromProject ? "Document Show" : "Draft Show");
        EXPECT_EQ(load.restored->isDirty, c.dirty);
        // Both sides are optional, so this also checks that a draft naming no document restores
        // without a path, and that a missing or damaged document keeps its recorded one.
        EXPECT_EQ(load.restored->setURL, recorded);
        // Whichever show comes back, the draft's save time and selection come with it.
        EXPECT_EQ(load.restored->lastSavedAt, m.lastSavedAt);
        EXPECT_EQ(load.restored->session, m.session);
    }
}

TEST_F(PersistenceFixture, EmptyProjectPathCountsAsNone) {
    const ShowSet s = show("A");
    auto m = meta(s);
    // The path is present but empty, unlike an absent one; treating it as a real document would
    // give the restored show an empty save location.
    m.projectPath = "";
    writeDraft(s, m);
    const auto load = ProjectDraft::loadForRecovery();
    ASSERT_TRUE(load.restored);
    EXPECT_FALSE(load.restored->setURL);
    EXPECT_EQ(load.restored->message, "Restored last session “A”");
}

// An unreadable draft may be the only copy of the last session's work: loading keeps it aside
// under a name that says so, and the next flush cannot destroy it.
TEST_F(PersistenceFixture, UnreadableDraftIsKeptAsideAndSurvivesTheNextFlush) {
    const std::string bad[] = {
        "{\"meta\": {\"projectName\": \"Cut off",                                                        // truncated
        R"({"meta":{"projectName":"A","isDirty":true,"lastDraftAt":"2024-01-01T00:00:00Z"},"show":{}})", // no
                                                                                                         // appVersion
        R"(["a list, not a bundle"])", // valid JSON, wrong shape
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        // Starts each pass without the file kept by the pass before, so what is found afterwards
        // comes from this text.
        fs::remove_all(recoveryDir());
        write(draftDir() / "working-draft.quorvale.json", text);
        const auto load = ProjectDraft::loadForRecovery();
        EXPECT_FALSE(load.restored);
        ASSERT_TRUE(load.unreadable);
        EXPECT_FALSE(load.reason.empty());
        ASSERT_TRUE(load.keptAt);
        EXPECT_EQ(load.keptAt->parent_path(), recoveryDir());
        const std::string keptName = load.keptAt->filename().string();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(keptName.rfind("unreadable-draft-", 0), 0u) << keptName;
        EXPECT_EQ(read(*load.keptAt), text);
        // The notice must contain the kept file's name, so that the operator can find it.
        EXPECT_NE(load.notice.find(keptName), std::string::npos) << load.notice;

        const ShowSet fresh = show("Default");
        writeDraft(fresh, meta(fresh));
        EXPECT_EQ(read(*load.keptAt), text);
        // Kept files are no snapshots: pruning and the browser leave them alone.
        ProjectDraft::pruneRecovery(0);
        EXPECT_TRUE(fs::exists(*load.keptAt));
        EXPECT_TRUE(ProjectDraft::listRecoveryEntries().empty());
    }
}

TEST_F(PersistenceFixture, UnreadableDraftGoesBesideTheDraftWhenTheRecoveryFolderIsUnusable) {
    // A regular file in the folder's place makes it impossible to create the folder or put
    // anything inside it.
    write(recoveryDir(), "a file where the folder should be");
    write(draftDir() / "working-draft.quorvale.json", "garbage");
    const auto load = ProjectDraft::loadForRecovery();
    ASSERT_TRUE(load.keptAt);
    EXPECT_EQ(load.keptAt->parent_path(), draftDir());
    EXPECT_EQ(read(*load.keptAt), "garbage");
    // The draft was moved, not copied: its old name is free, so the next flush has nothing there
    // to overwrite.
    EXPECT_FALSE(fs::exists(draftDir() / "working-draft.quorvale.json"));
}

TEST_F(PersistenceFixture, NoDraftLoadsNothingWithoutNotice) {
    const auto load = ProjectDraft::loadForRecovery();
    EXPECT_FALSE(load.restored);
    // Having no draft is a different result from having one that cannot be read, and it gives the
    // operator nothing to be told.
    EXPECT_FALSE(load.unreadable);
    EXPECT_TRUE(load.notice.empty());
}

TEST_F(PersistenceFixture, ClearRemovesThePairAndToleratesMissingFiles) {
    const ShowSet s = show("A");
    writeDraft(s, meta(s));
    ProjectDraft::clear();
    EXPECT_FALSE(fs::exists(draftDir() / "working-draft.quorvale.json"));
    EXPECT_FALSE(fs::exists(draftDir() / "working-draft-meta.json"));
    // The second call finds neither file and must pass quietly.
    ProjectDraft::clear();
    EXPECT_FALSE(ProjectDraft::loadForRecovery().restored);
}

TEST_F(PersistenceFixture, LegacyDraftNamesMoveOnceWhereTheCurrentNamesAreFree) {
    const ShowSet legacy = show("Legacy");
    // The contents are a valid current bundle, so the file name is the one thing legacy about this
    // draft.
    const auto bytes = ProjectDraft::encodeBundle(meta(legacy, true), legacy);
    ASSERT_TRUE(bytes);
    write(draftDir() / "working-draft.halvornset.json", *bytes);
    write(draftDir() / "previous-session.halvornset.json", "old previous");
    write(draftDir() / "previous-session.quorvale.json", "current previous");
    write(recoveryDir() / "recovery-2020-01-01_10-00-00-timer.halvornset.json", "snap");
    write(recoveryDir() / "anything.halvornset.json", "other");

    const auto load = ProjectDraft::loadForRecovery();
    ASSERT_TRUE(load.restored);
    EXPECT_EQ(load.restored->show.name, "Legacy");
    EXPECT_FALSE(fs::exists(draftDir() / "working-draft.halvornset.json"));
    // Both names taken: both stay.
    EXPECT_EQ(read(draftDir() / "previous-session.halvornset.json"), "old previous");
    EXPECT_EQ(read(draftDir() / "previous-session.quorvale.json"), "current previous");
    EXPECT_EQ(read(recoveryDir() / "recovery-2020-01-01_10-00-00-timer.quorvale.json"), "snap");
    EXPECT_EQ(read(recoveryDir() / "anything.quorvale.json"), "other");

    // Once per process: a legacy file that turns up later stays until the next launch.
    write(recoveryDir() / "late.halvornset.json", "late");
    ProjectDraft::clear();
    EXPECT_TRUE(fs::exists(recoveryDir() / "late.halvornset.json"));
    ProjectDraft::resetForTesting();
    // Asking for a previous session also triggers the move, now that the reset has made it due
    // again. The answer is true because clear left previous-session.quorvale.json in place.
    EXPECT_TRUE(ProjectDraft::hasPreviousSession());
    EXPECT_FALSE(fs::exists(recoveryDir() / "late.halvornset.json"));
    EXPECT_EQ(read(recoveryDir() / "late.quorvale.json"), "late");
}

// A write that quitting gave up on leaves its temporary file: the next start-up removes those of the draft
// folder's own files, and nothing else of the folders.
TEST_F(PersistenceFixture, StartUpRemovesTheTemporaryFilesOfWritesGivenUp) {
    const ShowSet s = show("Kept");
    writeDraft(s, meta(s, true));
    // A temporary name is a dot, the final file name, another dot and six letters or digits.
    const std::vector<std::string> leftovers = {".working-draft.quorvale.json.a1B2c3", ".working-draft-meta.json.Zz9yX8",
                                                ".previous-session.quorvale.json.000000"};
    const std::string snapshotLeftover = ".recovery-2024-03-09_21-07-05-quit.quorvale.json.QwErTy";
    // These are near misses: two do not carry the name of a draft file, and the suffix "short" has
    // five characters instead of six.
    const std::vector<std::string> kept = {".hidden-by-the-operator", "notes.txt", ".working-draft.quorvale.json.short"};
    for (const auto& name : leftovers)
        write(draftDir() / name, "half a fi");
    write(recoveryDir() / snapshotLeftover, "half a fi");
    for (const auto& name : kept)
        write(draftDir() / name, "theirs");

    const auto load = ProjectDraft::loadForRecovery();
    ASSERT_TRUE(load.restored);
    EXPECT_EQ(load.restored->show.name, "Kept");
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(draftDir() / name)) << name;
    EXPECT_FALSE(fs::exists(recoveryDir() / snapshotLeftover));
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(draftDir() / name)) << name;
}
