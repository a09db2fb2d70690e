/*
 * Checks the JSON records behind the working draft: what the encoder writes, what the decoder
 * accepts, and how failures are reported. Most tests build a show and its meta in memory, encode
 * them and then either search the text or decode it and compare values. Dates are fixed numbers,
 * so the expected text is the same on each run. The last test works on files instead and measures
 * what the readers allocate. A failing call is expected to return no value and to give its reason
 * through the error string, the console or the recovery result.
 */
#include "PersistenceFixture.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace qv;
using test::PersistenceFixture;

namespace {

// Fills the optional parts of the record too, so a round trip that loses one of them shows up as a
// difference. An empty SessionUI is passed in because the lines below write through m.session,
// which must hold a value by then.
ProjectDraft::Meta fullMeta(const ShowSet& s) {
    ProjectDraft::Meta m = ProjectDraft::Meta::of(s, std::filesystem::path("/shows/Final/Final.quorvale"), true,
                                                  Date{1.6e9}, ProjectDraft::SessionUI{}, Date{1.7e9});
    m.session->workspaceMode = "stacks";
    m.session->activeStackId = Uuid::random().string();
    m.session->stackPlayhead = 3;
    m.session->selectedStackStepId = Uuid::random().string();
    m.session->selectedButtonId = Uuid::random().string();
    m.session->selectedGroupIndex = 1;
    m.session->selectedPageIndex = 0;
    m.recoveryLabel = "2024-03-09_21-07-05 · manual";
    return m;
}

// Positions of the keys in the text, which must rise.
void expectKeysInOrder(const std::string& text, std::initializer_list<const char*> keys) {
    // Zero works as the start because a JSON object opens with its brace, so even the first key
    // lies beyond position 0.
    std::size_t last = 0;
    for (const char* k : keys) {
        // The quotes and the colon restrict the match to a whole key, not a value or part of a
        // longer name. The search begins at the start of the text each time, so it is a key's
        // first occurrence that counts.
        const auto at = text.find(std::string("\"") + k + "\":");
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, last) << k;
        last = at;
    }
}

} // namespace

TEST_F(PersistenceFixture, BundleRoundTripsWithSortedKeysAndIsoDates) {
    ShowSet s = show("Final");
    s.log.push_back(PlayLogEntry{});
    // The .75 gives the encoder a fraction to drop: 1700000000 seconds is 22:13:20 on 2023-11-14,
    // the same second as lastDraftAt.
    s.log.back().timestamp = Date{1700000000.75};
    const auto m = fullMeta(s);
    std::string err;
    const auto text = ProjectDraft::encodeBundle(m, s, &err);
    ASSERT_TRUE(text) << err;
    expectKeysInOrder(*text,
                      {"meta", "appVersion", "isDirty", "lastDraftAt", "lastSavedAt", "projectName", "projectPath",
                       "recoveryLabel", "session", "activeStackId", "selectedButtonId", "selectedGroupIndex",
                       "selectedPageIndex", "selectedStackStepId", "stackPlayhead", "workspaceMode", "show"});
    EXPECT_NE(text->find("\"lastDraftAt\": \"2023-11-14T22:13:20Z\""), std::string::npos);
    // The show's own dates take the same form, fractions dropped.
    EXPECT_NE(text->find("\"timestamp\": \"2023-11-14T22:13:20Z\""), std::string::npos);
    EXPECT_NE(text->find("\n  "), std::string::npos) << "pretty-printed";

    const auto back = ProjectDraft::decodeBundle(*text, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->meta, m);
    // The fraction did not survive the writing, so the original is cut to whole seconds before the
    // comparison. The meta dates were whole from the start and needed no such step.
    s.log.back().timestamp = Date{1700000000};
    EXPECT_EQ(back->show, s);

    // The meta file alone holds the same record.
    const auto metaText = ProjectDraft::encodeMeta(m);
    ASSERT_TRUE(metaText);
    EXPECT_EQ(ProjectDraft::decodeMeta(*metaText), m);
}

TEST_F(PersistenceFixture, AbsentOptionalsAreLeftOutAndTwoFlushesDifferOnlyInDraftTime) {
    const ShowSet s = show("Never Saved");
    auto m = meta(s);
    const auto first = ProjectDraft::encodeBundle(m, s);
    // Sixty seconds turn 22:13:20 into 22:14:20, so one digit changes and the text keeps its
    // length.
    m.lastDraftAt = Date{1.7e9 + 60};
    const auto second = ProjectDraft::encodeBundle(m, s);
    ASSERT_TRUE(first && second);
    // The last pattern looks for a null written under any key, in the show half as well as in the
    // meta.
    for (const char* absent : {"\"projectPath\":", "\"lastSavedAt\":", "\"recoveryLabel\":", "\"session\":", ": null"})
        EXPECT_EQ(first->find(absent), std::string::npos) << absent;
    // Stops here on unequal lengths, because the loop below indexes both texts by the size of the
    // first.
    ASSERT_EQ(first->size(), second->size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first->size(); ++i)
        differing += (*first)[i] != (*second)[i];
    EXPECT_EQ(differing, 1u) << "only the minute of lastDraftAt";
}

TEST_F(PersistenceFixture, MetaDecodingRequiresItsKeysAndIgnoresTheRest) {
    struct Case {
        const char* name;
        const char* json;
        bool readable;
    };
    // The first row is the smallest readable record. The unreadable objects each change one thing
    // in it, so a wrong result points to that key; the last row is an array instead.
    const Case cases[] = {
        {"complete", R"({"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"0.2"})",
         true},
        {"null path reads as absent",
         R"({"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"0.2","projectPath":null})",
         true},
        {"unknown key ignored",
         R"({"projectName":"A","isDirty":true,"lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"9","extra":[1]})",
         true},
        {"no appVersion", R"({"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01T00:00:00Z"})", false},
        {"no lastDraftAt", R"({"projectName":"A","isDirty":false,"appVersion":"0.2"})", false},
        {"isDirty as text",
         R"({"projectName":"A","isDirty":"yes","lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"0.2"})", false},
        {"date without time", R"({"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01","appVersion":"0.2"})",
         false},
        {"session of the wrong type",
         R"({"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"0.2","session":7})",
         false},
        {"not an object", R"(["projectName"])", false},
    };
    for (const auto& c : cases) {
        std::string err;
        const auto m = ProjectDraft::decodeMeta(c.json, &err);
        EXPECT_EQ(bool(m), c.readable) << c.name << ": " << err;
        if (!c.readable) {
            EXPECT_FALSE(err.empty()) << c.name;
        }
    }
    // Being readable is not enough: the null must come out as no path at all, not as an empty one.
    EXPECT_FALSE(
        ProjectDraft::decodeMeta(
            R"({"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"0.2","projectPath":null})")
            ->projectPath);
    // A bundle needs both halves.
    EXPECT_FALSE(ProjectDraft::decodeBundle(
        R"({"meta":{"projectName":"A","isDirty":false,"lastDraftAt":"2024-01-01T00:00:00Z","appVersion":"0.2"}})"));
}

TEST_F(PersistenceFixture, SessionCaptureFollowsTheSelectedBoard) {
    ShowSet s = show("S");
    // Page 4 on group 1 differs from the default, so a capture that read another group's page
    // would show.
    s.groups[1].selectedPageIndex = 4;
    const auto stack = Uuid::random();
    struct Case {
        std::int64_t group;
        std::int64_t page;
    };
    // Group 1 yields its page 4 and group 0 its untouched page 0. An index no board can have, such
    // as -1, is kept as it stands while the page falls back to 0.
    for (const Case c : {Case{1, 4}, Case{0, 0}, Case{-1, 0}, Case{4, 0}, Case{99, 0}}) {
        s.selectedGroupIndex = c.group;
        const auto ui = ProjectDraft::SessionUI::capture(s, false, stack, 2, std::nullopt, std::nullopt);
        EXPECT_EQ(ui.selectedGroupIndex, c.group);
        EXPECT_EQ(ui.selectedPageIndex, c.page) << "board " << c.group;
    }
    const auto ui = ProjectDraft::SessionUI::capture(s, true, stack, 2, std::nullopt, std::nullopt);
    EXPECT_EQ(ui.workspaceMode, "stacks");
    EXPECT_EQ(ui.activeStackId, stack.string());
    EXPECT_EQ(ui.stackPlayhead, 2);
    EXPECT_FALSE(ui.selectedStackStepId);
    EXPECT_FALSE(ui.selectedButtonId);
    EXPECT_EQ(ProjectDraft::SessionUI::capture(s, false, {}, 0, {}, {}).workspaceMode, "board");
    // Absent ids stay out of the file; the always-written fields are there.
    const auto text = ProjectDraft::encodeMeta(ProjectDraft::Meta::of(s, {}, false, {}, ui, Date{1.7e9}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("selectedButtonId"), std::string::npos);
    EXPECT_NE(text->find("\"stackPlayhead\": 2"), std::string::npos);
}

TEST_F(PersistenceFixture, AValueThatCannotBeWrittenFailsTheEncodingWithItsPath) {
    ShowSet s = show("Broken");
    // JSON has no form for NaN, so the encoder has to refuse the value. The indexes used here must
    // match the path expected in the message.
    s.groups[0].pages[0].buttons[3].duration = std::nan("");
    std::string err;
    EXPECT_FALSE(ProjectDraft::encodeBundle(meta(s), s, &err));
    EXPECT_NE(err.find("show.groups[0].pages[0].buttons[3].duration"), std::string::npos) << err;
    // The flush reports it on the console and writes nothing.
    testing::internal::CaptureStdout();
    // Called without an error string, so the console is the place to look for the reason. The
    // output is captured around this call and fetched before it is examined.
    EXPECT_FALSE(ProjectDraft::flushWorkingDraft(meta(s), s));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Draft write failed: ", 0), 0u) << out;
    EXPECT_FALSE(std::filesystem::exists(draftDir() / "working-draft.quorvale.json"));
}

// Each reader of a bundle or a sidecar refuses a file larger than a file read whole may be by its size:
// nothing of it is allocated or read, and the reason names the size. The working draft so refused is kept
// aside like any unreadable one.
TEST_F(PersistenceFixture, EveryBundleAndSidecarReaderRefusesAHugeFileByItsSizeUnread) {
    // 300 shifted by 20 bits is 314572800 bytes, which the message gives as 300.0 MB, above the
    // limit of 256.0 MB.
    constexpr std::uintmax_t kHuge = std::uintmax_t(300) << 20;
    const std::string tooLarge = " is 300.0 MB, more than the 256.0 MB a document may have";
    const test::TestProject project(docs, "Gala");
    const auto snapshot = recoveryDir() / "recovery-2024-03-09_21-07-05-manual.quorvale.json";
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::function<std::string()> read; // the reason the reader gives
    };
    // The lambdas capture snapshot and project by reference, so both are declared before the list
    // and outlive it.
    const std::vector<Case> cases{
        {"a recovery snapshot", snapshot,
         [&] {
             std::string why;
             EXPECT_FALSE(ProjectDraft::readBundleFile(snapshot, &why));
             return why;
         }},
        {"the previous session", draftDir() / std::string(ProjectDraft::previousFile),
         [] {
             std::string why;
             EXPECT_FALSE(ProjectDraft::loadPreviousSession(&why));
             return why;
         }},
        {"the Audio Editor sidecar", ProjectPackage::sidecarPath(project.document),
         [&] {
             std::string why;
             EXPECT_FALSE(ProjectPackage::loadMiniDawSessionSidecar(project.document, {}, &why));
             return why;
         }},
        {"the working draft", draftDir() / std::string(ProjectDraft::draftFile),
         [] {
             const auto load = ProjectDraft::loadForRecovery();
             EXPECT_FALSE(load.restored);
             EXPECT_TRUE(load.keptAt) << "kept aside, never written over";
             // Compares the beginning alone: the text stops at the opening quote, and the name of
             // the kept copy that follows is left open.
             EXPECT_EQ(load.notice.rfind("Working draft could not be read (working-draft.quorvale.json is 300.0 "
                                         "MB, more than the 256.0 MB a document may have) · kept as “",
                                         0),
                       0u)
                 << load.notice;
             return load.reason;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A sparse file reports the full size without that much data being written, which keeps
        // the test quick and small on disk.
        test::writeSparseFile(c.file, kHuge);
        std::string why;
        {
            // The count covers the read and nothing else, since the file is made before this scope
            // and the reason compared after it. One megabyte leaves room for paths and messages
            // but not for loading the file.
            test::CountAllocations counted;
            why = c.read();
            EXPECT_LT(counted.bytes(), std::size_t(1) << 20) << counted.describe();
        }
        EXPECT_EQ(why, c.file.filename().string() + tooLarge);
    }
}
