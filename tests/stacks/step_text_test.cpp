// The texts the stacks workspace shows for steps, the renumber preview, what a drop counts as a file,
// and the ladder's and fader's arithmetic: pure functions, checked as tables.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "shell/widgets/LadderMeters.h"
#include "shell/widgets/VolumeFader.h"
#include "stacks/RenumberSheet.h"
#include "stacks/StackDrop.h"
#include "stacks/StepText.h"

using namespace qv;
using namespace qv::stacks;

TEST(StepText, StepTimeCarriesTheMinuteWhenTheSecondsRoundUp) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0009, "—"},      {-2, "—"},          {0.001, "0.0"},       {2.5, "2.5"},     {59.94, "59.9"},
        {59.96, "1:00.0"},  {60, "1:00.0"},     {61.5, "1:01.5"},     {65, "1:05.0"},   {75.25, "1:15.2"},
        {119.96, "2:00.0"}, {119.94, "1:59.9"}, {3599.97, "60:00.0"}, {1.0 / 0.0, "∞"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(stepTime(seconds), text) << seconds;
}

TEST(StepText, TimingSummaryAndLengths) {
    StackStep s;
    EXPECT_EQ(timingSummary(s), "Stop");
    s.preWait = 1.5;
    s.continueMode = StackContinueMode::afterDelay;
    s.postWait = 2;
    EXPECT_EQ(timingSummary(s), "pre 1.5s · post 2.0s");
    s.preWait = 0.04;
    s.continueMode = StackContinueMode::afterEnd;
    EXPECT_EQ(timingSummary(s), "pre 0.0s · after end");

    SoundButton pad;
    pad.duration = 10;
    pad.markIn = 2;
    EXPECT_DOUBLE_EQ(playableLength(pad), 8);
    pad.markOut = 5;
    EXPECT_DOUBLE_EQ(playableLength(pad), 3);
    pad.markOut = 1; // before mark-in
    EXPECT_DOUBLE_EQ(playableLength(pad), 0);
    pad.markOut.reset();
    pad.markIn = 12; // beyond the file
    EXPECT_DOUBLE_EQ(playableLength(pad), 0);
}

TEST(StepText, FilterTrimsLowerCasesAndKeepsWholeStackIndices) {
    std::vector<StackStep> steps(3);
    steps[0].title = "Walk-in music";
    steps[1].title = "Goal horn";
    steps[1].notes = "loud crowd";
    steps[1].hotkey = "g";
    steps[2].title = "Anthem";
    steps[2].cueNumber = "12";
    const auto pick = [&](const std::string& f) {
        std::vector<std::size_t> out;
        for (const auto& [i, s] : filteredSteps(steps, f))
            out.push_back(i);
        return out;
    };
    EXPECT_EQ(pick(""), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(pick("  HORN "), (std::vector<std::size_t>{1}));
    EXPECT_EQ(pick("horn loud"), (std::vector<std::size_t>{1})); // across title and notes
    EXPECT_EQ(pick("12"), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(pick("nothing").empty());
}

TEST(StepText, HotkeyIsOneLowerCaseCharacterOrNone) {
    EXPECT_EQ(hotkeyFromText(" G "), "g");
    EXPECT_EQ(hotkeyFromText("ab"), "a");
    EXPECT_EQ(hotkeyFromText("   "), std::nullopt);
    EXPECT_EQ(hotkeyFromText(""), std::nullopt);
}

TEST(StepText, StandbyReadoutTexts) {
    std::optional<Quorvale> stack = Quorvale{};
    EXPECT_EQ(standbyText(stack, 0), "Empty stack — add pads");
    EXPECT_EQ(standbyText(std::nullopt, 0), "Empty stack — add pads");
    stack->steps.resize(2);
    stack->steps[1].title = "Horn";
    stack->steps[1].cueNumber = "2";
    EXPECT_EQ(standbyText(stack, 0), "  ·  Untitled");
    EXPECT_EQ(standbyText(stack, 1), "2  ·  Horn");
    EXPECT_EQ(standbyText(stack, 2), "Complete — ↑ to previous");
}

TEST(StepText, RenumberPreview) {
    EXPECT_EQ(renumberPreview("1", 1, "", ""), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(renumberPreview("10", 10, "Q", ""), (std::vector<std::string>{"Q10", "Q20", "Q30"}));
    EXPECT_EQ(renumberPreview("  ", 0, "", "a"), (std::vector<std::string>{"1a", "2a", "3a"}));
    EXPECT_EQ(renumberPreview("abc", 1, "", ""), (std::vector<std::string>{"abc", "1", "2"}));
    EXPECT_EQ(renumberPreview("1", 1e-20, "", "").size(), 1u); // gives up with fewer labels
}

TEST(StackDrop, OnlyLocalFilesCountAsFiles) {
    const std::vector<std::pair<QString, std::optional<std::string>>> cases = {
        {"file:///tmp/a%20b.wav", "/tmp/a b.wav"},  {"/tmp/plain.wav", "/tmp/plain.wav"},
        {"http://example.com/x.wav", std::nullopt}, {"https://example.com/x.wav", std::nullopt},
        {"ftp://host/x.wav", std::nullopt},         {"smb://host/share/x.wav", std::nullopt},
        {"relative/x.wav", std::nullopt},           {"file://host/x.wav", std::nullopt}, // another machine's file
    };
    for (const auto& [entry, want] : cases) {
        const auto got = localPathFromDropped(entry);
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, want) << entry.toStdString();
    }
    QMimeData mime;
    mime.setUrls({QUrl("http://example.com/y.wav"), QUrl::fromLocalFile("/tmp/z.wav")});
    const auto content = readStackDrop(mime);
    ASSERT_EQ(content.files.size(), 1u);
    EXPECT_EQ(content.files[0], "/tmp/z.wav");
}

TEST(StackDrop, TextIsAPadIdOnlyExactlyAsDelivered) {
    const Uuid id = Uuid::random();
    QMimeData exact;
    exact.setText(QString::fromStdString(id.string()));
    EXPECT_EQ(readStackDrop(exact).padId, id);
    QMimeData spaced;
    spaced.setText(" " + QString::fromStdString(id.string()));
    const auto c = readStackDrop(spaced);
    EXPECT_FALSE(c.padId);
    EXPECT_TRUE(c.hasText); // still accepted
}

TEST(LadderMeters, SegmentsLightByThresholdAndPeakMarksOnlyAtTheTop) {
    using M = InstrumentLadderMeters;
    const auto litCount = [](float level, float peak) {
        int n = 0;
        for (int i = 0; i < 20; ++i)
            n += M::segment(i, 20, level, peak).on ? 1 : 0;
        return n;
    };
    EXPECT_EQ(litCount(0, 0), 0);
    EXPECT_EQ(litCount(0.035f, 0), 1);
    EXPECT_TRUE(M::segment(19, 20, 0.035f, 0).on);
    EXPECT_EQ(litCount(1, 0), 20);
    // A held peak of 0.92 over a level of 0.5: segments 10…19 lit, segment 2 as the peak mark.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(M::segment(i, 20, 0.5f, 0.92f).on, i >= 10 || i == 2) << i;
    EXPECT_EQ(litCount(0.5f, 0.6f), 10); // a lower peak shows no mark
    EXPECT_TRUE(M::clipLit(0.92f));
    EXPECT_FALSE(M::clipLit(0.9f));
    EXPECT_EQ(M::segColor(1), QColor(231, 76, 60));
    EXPECT_EQ(M::segColor(4), QColor(232, 200, 74));
    EXPECT_EQ(M::segColor(5), QColor(43, 182, 115));
}

TEST(VolumeFader, MapsTheWholeWidthAndClampsTheThumb) {
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::valueAt(-5, 80), 0);
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::valueAt(40, 80), 0.5);
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::valueAt(200, 80), 1);
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::valueAt(0.5, 0.5), 0.5); // divides by 1 below 1 point
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::thumbX(2, 80), 70);
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::thumbX(-1, 80), 0);
    EXPECT_DOUBLE_EQ(InstrumentVolumeFader::thumbX(1, 8), 0);
}
