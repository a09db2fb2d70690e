/*
 * Exercises how recovery snapshots are named, written, copied into a project's Backups folder,
 * pruned and listed, and how the settings for them are read. The tests drive static functions of
 * ProjectDraft against real folders and check the result by reading the files back. Expected names
 * contain a local-time stamp, so the fixture pins the time zone to UTC and the tests count seconds
 * from one fixed instant. File times are set by hand wherever age decides the outcome, with a
 * larger number meaning a newer file.
 */
#include "PersistenceFixture.h"

#include <cstdlib>
#include <ctime>

using namespace qv;
using test::PersistenceFixture;
namespace fs = std::filesystem;

namespace {

// 2024-03-09T21:07:05Z.
constexpr Date kWhen{1710018425};

// Runs a test body in a fixed time zone given as a POSIX rule (no time-zone database needed).
class ScopedTimeZone {
public:
    // The old value is copied into a string before setenv, because the pointer from getenv need
    // not outlive a change to the variable. tzset makes the C library take up the new rule.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // An unset TZ is put back as unset, since an empty value would mean something else to the C
    // library. Scopes can nest: an inner one saves the outer one's rule and restores it first.
    ~ScopedTimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

class RecoveryFixture : public PersistenceFixture {
protected:
    // Built after the base fixture and before the test body, so every stamp in a test is UTC
    // unless the test opens a zone of its own.
    ScopedTimeZone utc{"UTC0"};
    const ShowSet s = show("Snap Show");

    // Writes the show `s`, marked as having unsaved changes, and gives nullopt when the write
    // fails. With a project, `keep` also limits the snapshots left in its Backups folder.
    std::optional<fs::path> snapshot(const std::string& reason, Date when, int keep = 10,
                                     std::optional<fs::path> project = std::nullopt) {
        return ProjectDraft::writeRecoverySnapshot(meta(s, true, project), s, reason, when, keep);
    }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before tests compare
        // them with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(RecoveryFixture, StampIsLocalWallClockTime) {
    EXPECT_EQ(ProjectDraft::stamp(kWhen), "2024-03-09_21-07-05");
    // Fractions of a second are cut off, not rounded: 5.999 seconds still stamps as 05.
    EXPECT_EQ(ProjectDraft::stamp(Date{kWhen.secondsSince1970 + 0.999}), "2024-03-09_21-07-05");
    // POSIX rules count westward, so "-2" lies two hours east of UTC and 21:07:05 becomes
    // 23:07:05.
    const ScopedTimeZone twoHoursEast("XYZ-2");
    EXPECT_EQ(ProjectDraft::stamp(kWhen), "2024-03-09_23-07-05");
}

TEST_F(RecoveryFixture, ReasonsMakeSafeNamesAndStayWholeInTheLabel) {
    // A letter with a combining accent is one character: 23 of them and "z" fill the 24.
    std::string accented;
    // Each letter takes three bytes and two code points, so the kept name is 23 × 3 + 1 = 70
    // bytes. A limit counted in bytes or code points would cut it much sooner.
    for (int i = 0; i < 23; ++i)
        accented += "e\xcc\x81";
    struct Case {
        std::string reason;
        std::string inName;
    };
    const Case cases[] = {
        {"pre-qlab-import", "pre-qlab-import"},
        {"pre load/x", "pre-load-x"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
        {accented + "zz", accented + "z"},
    };
    for (const auto& c : cases) {
        const auto file = snapshot(c.reason, kWhen);
        ASSERT_TRUE(file) << c.reason;
        EXPECT_EQ(file->filename().string(),
                  std::string("recovery-2024-03-09_21-07-05-") + c.inName + ".quorvale.json");
        EXPECT_EQ(file->parent_path(), recoveryDir());
        const auto bundle = ProjectDraft::readBundleFile(*file);
        ASSERT_TRUE(bundle);
        // The label holds the reason uncut and with its slash, though the file name has it
        // shortened and cleaned.
        EXPECT_EQ(bundle->meta.recoveryLabel, std::string("2024-03-09_21-07-05 · ") + c.reason);
        EXPECT_EQ(bundle->meta.lastDraftAt, kWhen);
        EXPECT_EQ(bundle->show, s);
        EXPECT_TRUE(ProjectDraft::isSnapshotFileName(file->filename().string()));
    }
}

TEST_F(RecoveryFixture, SnapshotsOfTheSameSecondAndReasonDoNotReplaceEachOther) {
    const auto first = snapshot("pre-load", kWhen);
    const std::string firstBytes = read(*first);
    // Half a second later falls in the same stamp, so only the serial suffix, which starts at 2,
    // can tell the files apart.
    const auto second = snapshot("pre-load", Date{kWhen.secondsSince1970 + 0.5});
    const auto third = snapshot("pre-load", kWhen);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->filename(), "recovery-2024-03-09_21-07-05-pre-load.quorvale.json");
    EXPECT_EQ(second->filename(), "recovery-2024-03-09_21-07-05-pre-load-2.quorvale.json");
    EXPECT_EQ(third->filename(), "recovery-2024-03-09_21-07-05-pre-load-3.quorvale.json");
    EXPECT_EQ(read(*first), firstBytes);
    EXPECT_EQ(ProjectDraft::listRecoveryEntries().size(), 3u);
    EXPECT_TRUE(ProjectDraft::isSnapshotFileName(second->filename().string()));
}

TEST_F(RecoveryFixture, SnapshotNamesAreRecognisedExactly) {
    struct Case {
        const char* name;
        bool snapshot;
    };
    // The stamp must have its full zero-padded width and be followed by a hyphen. The reason after
    // that hyphen may be empty, which is why "05-.quorvale.json" counts and "05.quorvale.json"
    // does not.
    const Case cases[] = {
        {"recovery-2024-03-09_21-07-05-timer.quorvale.json", true},
        {"recovery-2024-03-09_21-07-05-pre-load-2.quorvale.json", true},
        {"recovery-2024-03-09_21-07-05-.quorvale.json", true},
        {"recovery-notes.txt", false},
        {"recovery-plan.json", false},
        {"recovery-2024-03-09-timer.quorvale.json", false},
        {"recovery-2024-03-09_21-07-05-timer.json", false},
        {"recovery-2024-3-09_21-07-05-timer.quorvale.json", false},
        {"Recovery-2024-03-09_21-07-05-timer.quorvale.json", false},
        {"recovery-2024-03-09_21-07-05.quorvale.json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectDraft::isSnapshotFileName(c.name), c.snapshot) << c.name;
}

TEST_F(RecoveryFixture, PruningKeepsTheNewestSnapshotsAndNothingElse) {
    // Eleven snapshot-like files with known ages; the undecodable one is the oldest.
    write(recoveryDir() / "recovery-broken.json", "not a bundle");
    // In the recovery folder a name like this is pruned even without a stamp, and it uses up one
    // of the ten places. A project's Backups folder is stricter: there recovery-plan.json stays.
    setAge(recoveryDir() / "recovery-broken.json", 0);
    for (int i = 1; i <= 10; ++i) {
        const auto f = snapshot("timer", Date{kWhen.secondsSince1970 + i});
        setAge(*f, i);
    }
    write(recoveryDir() / "recovery-notes.txt", "mine");
    write(recoveryDir() / "notes.json", "mine");
    write(recoveryDir() / ".recovery-hidden.json", "hidden");
    // Older than everything else here, so it would be the first to go if its name counted as a
    // snapshot.
    setAge(recoveryDir() / "recovery-notes.txt", -50);

    ProjectDraft::pruneRecovery(10);
    EXPECT_FALSE(fs::exists(recoveryDir() / "recovery-broken.json"));
    // Ten timer snapshots and the three files that pruning passes over.
    EXPECT_EQ(count(recoveryDir()), 13u);
    ProjectDraft::pruneRecovery(-1); // counts as 0
    EXPECT_EQ(names(recoveryDir()),
              (std::vector<std::string>{".recovery-hidden.json", "notes.json", "recovery-notes.txt"}));
}

TEST_F(RecoveryFixture, ProjectBackupsGetTheSameBytesAndOnlyOurFilesArePruned) {
    const fs::path doc = docs / "Final" / "Final.quorvale";
    write(doc, "{}");
    const fs::path backups = docs / "Final" / "Backups";
    write(backups / "recovery-notes.txt", "the operator's");
    write(backups / "recovery-plan.json", "the operator's");
    // Being the oldest files in Backups, these two would go first if pruning went by age alone.
    setAge(backups / "recovery-notes.txt", -100);
    setAge(backups / "recovery-plan.json", -100);

    std::vector<fs::path> written;
    for (int i = 0; i < 5; ++i) {
        written.push_back(*snapshot("manual", Date{kWhen.secondsSince1970 + i}, 3, doc));
        // The recovery file and its backup are separate files, so both are given the same rising
        // times.
        setAge(written.back(), i);
        setAge(backups / written.back().filename(), i);
    }
    // The test itself made only Backups; writing a snapshot for a project adds the other folders.
    for (const char* folder : {"Media", "Backups", "Audio Editor"})
        EXPECT_TRUE(fs::is_directory(docs / "Final" / folder));
    EXPECT_EQ(read(backups / written.back().filename()), read(written.back()));
    EXPECT_EQ(ProjectDraft::readBundleFile(written.back())->meta.projectPath, doc.string());
    // Of five backups the newest three remain, and the operator's files do not count towards the
    // three.
    EXPECT_EQ(names(backups),
              (std::vector<std::string>{written[2].filename().string(), written[3].filename().string(),
                                        written[4].filename().string(), "recovery-notes.txt", "recovery-plan.json"}));
    // The serial suffix is chosen free in both folders: a backup of the same name is not replaced.
    write(backups / ProjectDraft::snapshotFileName("2024-03-09_21-08-00", "manual"), "older copy");
    // 21:07:05 plus 55 seconds is 21:08:00, the stamp of the file just placed. That name is taken
    // only in Backups, yet both copies move on to suffix 2. Keeping 30 rules out pruning as a
    // cause.
    const auto next = snapshot("manual", Date{kWhen.secondsSince1970 + 55}, 30, doc);
    EXPECT_EQ(next->filename(), ProjectDraft::snapshotFileName("2024-03-09_21-08-00", "manual", 2));
    EXPECT_EQ(read(backups / ProjectDraft::snapshotFileName("2024-03-09_21-08-00", "manual")), "older copy");
}

TEST_F(RecoveryFixture, ShowWithoutProjectWritesNoBackup) {
    ASSERT_TRUE(snapshot("timer", kWhen));
    EXPECT_FALSE(fs::exists(docs / "Backups"));
}

TEST_F(RecoveryFixture, FailedSnapshotReportsAndPrunesNothing) {
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(snapshot("timer", Date{kWhen.secondsSince1970 + i}));
    const fs::path doc = docs / "P" / "P.quorvale";
    // The recovery folder turned into a file: nothing can be written into it.
    const auto before = names(recoveryDir());
    // The real folder is set aside so that its contents can be compared once it is back.
    fs::rename(recoveryDir(), draftDir() / "kept");
    write(recoveryDir(), "a file");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(snapshot("manual", kWhen, 3, doc));
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(out.rfind("Recovery snapshot failed: ", 0), 0u) << out;
    // A failed recovery write ends before the project gets a backup or a Backups folder.
    EXPECT_FALSE(fs::exists(docs / "P" / "Backups"));
    fs::remove(recoveryDir());
    fs::rename(draftDir() / "kept", recoveryDir());
    EXPECT_EQ(names(recoveryDir()), before);
}

TEST_F(RecoveryFixture, ListingShowsReadableSnapshotsNewestFirst) {
    const auto older = snapshot("timer", kWhen);
    ShowSet withSteps = s;
    withSteps.stacks->front().steps.resize(2);
    withSteps.stacks->push_back(Quorvale{});
    withSteps.stacks->back().steps.resize(3);
    // Called directly because the helper always writes `s` as dirty, and this entry needs other
    // steps and a clean flag.
    const auto newer = ProjectDraft::writeRecoverySnapshot(meta(withSteps, false), withSteps, "manual",
                                                           Date{kWhen.secondsSince1970 + 1}, 10);
    setAge(*older, 1);
    setAge(*newer, 2);
    // A snapshot without a label is listed under its file name without ".json".
    auto unlabelled = ProjectDraft::decodeBundle(read(*older));
    unlabelled->meta.recoveryLabel.reset();
    write(recoveryDir() / "recovery-x.quorvale.json", *ProjectDraft::encodeBundle(unlabelled->meta, unlabelled->show));
    setAge(recoveryDir() / "recovery-x.quorvale.json", 0);
    // Left out of the list because it cannot be decoded, while the next file is a readable bundle
    // left out for its name. Five files therefore give three entries.
    write(recoveryDir() / "recovery-damaged.quorvale.json", "{");
    write(recoveryDir() / "other.quorvale.json", read(*older));

    const auto entries = ProjectDraft::listRecoveryEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].url, *newer);
    EXPECT_EQ(entries[0].label, "2024-03-09_21-07-06 · manual");
    // Steps are summed over all stacks: 2 in the first and 3 in the added one.
    EXPECT_EQ(entries[0].stackSteps, 5);
    EXPECT_FALSE(entries[0].isDirty);
    EXPECT_EQ(entries[0].projectName, "Snap Show");
    EXPECT_EQ(entries[1].url, *older);
    EXPECT_TRUE(entries[1].isDirty);
    EXPECT_EQ(entries[2].label, "recovery-x.quorvale");
    EXPECT_EQ(entries[0].id(), newer->string());
}

TEST_F(RecoveryFixture, SettingsAreClampedAndOtherTypesGiveTheDefault) {
    struct Case {
        const char* key;
        std::optional<SettingsValue> stored;
        int expected;
    };
    // The keep count is held to 3–30 and the interval to 1–60 minutes. Only integers are taken:
    // "20" is not parsed, 7.5 is not rounded and true does not count as 1.
    const Case cases[] = {
        {"qv.recoveryKeepCount", std::nullopt, 10},
        {"qv.recoveryKeepCount", SettingsValue{std::int64_t(1)}, 3},
        {"qv.recoveryKeepCount", SettingsValue{std::int64_t(0)}, 3},
        {"qv.recoveryKeepCount", SettingsValue{std::int64_t(99)}, 30},
        {"qv.recoveryKeepCount", SettingsValue{std::int64_t(12)}, 12},
        {"qv.recoveryKeepCount", SettingsValue{std::string("20")}, 10},
        {"qv.recoveryIntervalMinutes", std::nullopt, 5},
        {"qv.recoveryIntervalMinutes", SettingsValue{std::int64_t(0)}, 1},
        {"qv.recoveryIntervalMinutes", SettingsValue{std::int64_t(120)}, 60},
        {"qv.recoveryIntervalMinutes", SettingsValue{std::string("ten")}, 5},
        {"qv.recoveryIntervalMinutes", SettingsValue{7.5}, 5},
        {"qv.recoveryIntervalMinutes", SettingsValue{true}, 5},
    };
    for (const auto& c : cases) {
        // Clears what the previous case stored, so a case without a value really reads an absent
        // key.
        settings->remove(c.key);
        if (c.stored) settings->set(c.key, *c.stored);
        // The string_view makes this compare text; two plain char pointers would compare
        // addresses.
        const bool keep = std::string_view(c.key) == "qv.recoveryKeepCount";
        EXPECT_EQ(keep ? ProjectDraft::recoveryKeepCount(*settings) : ProjectDraft::recoveryIntervalMinutes(*settings),
                  c.expected)
            << c.key << " case " << (&c - cases);
    }
}
