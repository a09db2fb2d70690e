// The inspector strip: the hint without a channel, the selected channel's EQ with its dynamics and
// imaging pane, the clip label, the page switch pressed twice and kept through the window's rebuilds,
// the paddings at two widths, and its pictures.
#include "PagesRig.h"

#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/EngagedSection.h"
#include "audio_editor/views/InstantControls.h"
#include "audio_editor/views/MiniDawDynamicsPage.h"
#include "audio_editor/views/MiniDawEqPage.h"
#include "audio_editor/views/MiniDawImagingPage.h"
#include "audio_editor/views/MiniDawInspectorStrip.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/widgets/SegmentedPicker.h"
#include "support/ViewImages.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using audioeditor::ChannelToolsPage;
using audioeditor::MiniDawDynamicsPage;
using audioeditor::MiniDawInspectorStrip;

// Each clip lasts 4 s and takes its path from its name, so "Intro" becomes /media/Intro.wav. On
// channel 1, Verse covers 0 to 4 s and Chorus 5 to 9 s, which keeps them apart.
MiniDawClip clipNamed(const std::string& name, double at) { return fileClip("/media/" + name + ".wav", name, at, 4); }

/// Channel 0 holds "Intro", channel 1 "Verse" and "Chorus"; channel 1 is shaped for the pictures.
MiniDawSession stripSession() {
    MiniDawSession s = filteredSession();
    s.tracks[0].clips.push_back(clipNamed("Intro", 0));
    s.tracks[1].clips.push_back(clipNamed("Verse", 0));
    s.tracks[1].clips.push_back(clipNamed("Chorus", 5));
    s.tracks[1].name = "Vocals";
    // These settings must differ from a default MiniDawDynamics: the bypass test later expects
    // channel 1 to equal a default one, which would prove nothing if it started that way.
    MiniDawDynamics& d = s.tracks[1].dynamics;
    d.compOn = true;
    d.compThreshold = -24;
    d.makeupGainDB = 3;
    d.gateThreshold = -55;
    s.tracks[1].imaging.channelMode = ChannelMode::monoSum;
    s.tracks[1].imaging.width = 1.4;
    s.tracks[1].imaging.delayMs = 4.5;
    s.tracks[1].imaging.muteR = true;
    s.tracks[1].pan = -0.25;
    return s;
}

struct InspectorRig : PagesRig {
    InspectorRig() : PagesRig(stripSession()) {}

    // Sets the selection directly in the state, then lets the window's rebuild run. The clip index
    // must exist on that channel: stripSession() adds one clip to channel 0 and two to channel 1.
    void select(int track, std::optional<int> clip = std::nullopt) {
        // The parameter hides the rig's own track() function, hence the this->.
        state->selectedTrackId = this->track(track).id;
        // Cleared first, so that choosing a channel without a clip drops the clip chosen before;
        // select(3) after select(1, 0) relies on it.
        state->selectedClipId.reset();
        if (clip) state->selectedClipId = this->track(track).clips[std::size_t(*clip)].id;
        // Comes after both ids are set, so whatever is rebuilt sees the new channel and clip
        // together.
        state->touch();
        settle();
    }
    void choose(audioeditor::ChannelToolsPane* pane, ChannelToolsPage page) {
        // Clicks the picker's own button rather than writing the page into the state, so the tests
        // cover the path a press takes. Option 0 is dynamics, option 1 imaging.
        pane->picker()->option(page == ChannelToolsPage::imaging ? 1 : 0)->click();
    }
};

TEST(AudioEditorInspectorStrip, WithoutAChannelOnlyTheHintShows) {
    InspectorRig rig;
    // Two ways to have no channel: nothing selected, and a selected id that belongs to no track.
    // Both must give index -1 and the hint instead of the pages.
    for (bool stranger : {false, true}) {
        if (stranger) rig.state->selectedTrackId = Uuid::random();
        MiniDawInspectorStrip strip(*rig.state);
        EXPECT_EQ(strip.trackIndex(), -1);
        ASSERT_NE(strip.hint(), nullptr);
        EXPECT_EQ(strip.hint()->text(),
                  "Select a channel \u2014 EQ, dynamics, and imaging apply to every clip on that channel.");
        EXPECT_EQ(strip.eqPage(), nullptr);
        EXPECT_EQ(strip.toolsPane(), nullptr);
    }
    // The strips above were never shown, and isVisible() holds only for a widget whose parents are
    // shown too, so this one is placed in the rig's host.
    auto* strip = rig.place(new MiniDawInspectorStrip(*rig.state));
    EXPECT_FALSE(savePng(rig.host, "inspector_strip_hint").isNull());
    EXPECT_TRUE(strip->hint()->isVisible());
    EXPECT_EQ(strip->hint()->palette().color(QPalette::WindowText), toQColor(QVColor::muted))
        << "muted under the window's style sheet too";
}

TEST(AudioEditorInspectorStrip, ShowsTheChannelAndTheClipOnItOnly) {
    InspectorRig rig;
    rig.select(1);
    {
        MiniDawInspectorStrip strip(*rig.state);
        EXPECT_EQ(strip.trackIndex(), 1);
        EXPECT_EQ(strip.channelName()->text(), "Vocals");
        EXPECT_EQ(strip.eqPage()->trackIndex(), 1);
        EXPECT_EQ(strip.dynamicsPage()->trackIndex(), 1);
        EXPECT_EQ(strip.imagingPage()->trackIndex(), 1);
        EXPECT_EQ(strip.toolsPane()->clipLabel(), nullptr) << "no clip selected";
    }
    // Written directly because select() cannot pair a clip with a channel it isn't on. Channel 1
    // stays selected here, so its strip must not name Intro.
    rig.state->selectedClipId = rig.track(0).clips[0].id; // a clip on another channel
    {
        MiniDawInspectorStrip strip(*rig.state);
        EXPECT_EQ(strip.toolsPane()->clipLabel(), nullptr);
    }
    rig.state->selectedClipId = rig.track(1).clips[1].id;
    // A fresh strip is built after each change of the selection, so each one is checked against
    // the state it was constructed from.
    MiniDawInspectorStrip strip(*rig.state);
    ASSERT_NE(strip.toolsPane()->clipLabel(), nullptr);
    EXPECT_EQ(strip.toolsPane()->clipLabel()->text(), "Clip \u00b7 Chorus");
}

TEST(AudioEditorInspectorStrip, PaddingsAndSpacingFollowTheWidth) {
    // The expected figures fit 4% of the width for the sides and 3% for the spacing, with a floor
    // of 20: 1000 gives 40 and 30, while 400 would give 16 and 12 and gets 20 for both.
    for (const auto& [width, side, spacing] :
         {std::tuple{400, 20, 20}, std::tuple{1000, 40, 30}, std::tuple{1500, 60, 45}}) {
        EXPECT_EQ(MiniDawInspectorStrip::sidePadding(width), side);
        EXPECT_EQ(MiniDawInspectorStrip::columnSpacing(width), spacing);
    }
    InspectorRig rig;
    rig.select(1);
    auto* strip = rig.place(new MiniDawInspectorStrip(*rig.state), {1000, 218});
    // The cast is unchecked, so the strip's outer layout has to stay a QHBoxLayout for the reads
    // below.
    auto* row = static_cast<QHBoxLayout*>(strip->layout());
    EXPECT_EQ(row->contentsMargins(), QMargins(40, 4, 40, 3));
    EXPECT_EQ(row->spacing(), 30);
    // The same strip is made narrower, which shows that the layout follows a resize and not just
    // the width at construction. The margins of 4 above and 3 below stay.
    rig.host.resize(400, 218);
    QCoreApplication::processEvents();
    EXPECT_EQ(row->contentsMargins(), QMargins(20, 4, 20, 3));
    EXPECT_EQ(row->spacing(), 20);
}

TEST(AudioEditorInspectorStrip, PageSwitchKeepsBothPagesAsTheyAreTwice) {
    InspectorRig rig;
    rig.select(1);
    auto* strip = rig.place(new MiniDawInspectorStrip(*rig.state));
    auto* pane = strip->toolsPane();
    EXPECT_EQ(pane->page(), ChannelToolsPage::dynamics);
    EXPECT_EQ(pane->picker()->current(), 0);
    EXPECT_EQ(pane->shownPage(), strip->dynamicsPage());
    EXPECT_TRUE(strip->dynamicsPage()->isVisible());
    EXPECT_FALSE(strip->imagingPage()->isVisible());

    // A drag under way on the dynamics page survives a look at the imaging page.
    auto* ratio = strip->dynamicsPage()->row(6);
    // The press takes the ratio to 20.0:1 and is held through the loop; the release after it is
    // what the session's value is checked against.
    PagesRig::pressEnd(ratio, true, false);
    for (int press = 0; press < 2; ++press) {
        rig.choose(pane, ChannelToolsPage::imaging);
        EXPECT_EQ(pane->page(), ChannelToolsPage::imaging);
        EXPECT_EQ(rig.state->channelToolsPage, ChannelToolsPage::imaging);
        EXPECT_TRUE(strip->imagingPage()->isVisible());
        EXPECT_FALSE(strip->dynamicsPage()->isVisible()) << "hidden, so it takes no input";
        rig.choose(pane, ChannelToolsPage::dynamics);
        EXPECT_EQ(pane->page(), ChannelToolsPage::dynamics);
        EXPECT_EQ(rig.state->channelToolsPage, ChannelToolsPage::dynamics);
        // The same row object proves that the page was hidden and shown again, not built anew,
        // which would have lost the drag.
        EXPECT_EQ(strip->dynamicsPage()->row(6), ratio);
        EXPECT_TRUE(ratio->editing());
        EXPECT_EQ(ratio->valueText(), "20.0:1");
    }
    PagesRig::release(ratio->slider(), true);
    EXPECT_EQ(rig.track(1).dynamics.compRatio, 20);
}

TEST(AudioEditorInspectorStrip, TheWindowsStripFollowsTheSelectionAndKeepsThePage) {
    InspectorRig rig;
    const audioeditor::MiniDawWindowParts parts = audioeditor::programWindowParts();
    auto* chrome = rig.place(new audioeditor::MiniDawBottomChrome(*rig.state, parts), {1200, 260});
    // Looks the strip up afresh on every call, because a rebuild replaces it. A pointer kept
    // across settle() could refer to a deleted strip.
    const auto shown = [&] { return chrome->processorStrip()->findChild<MiniDawInspectorStrip*>(); };
    ASSERT_NE(shown(), nullptr);
    EXPECT_NE(shown()->hint(), nullptr);

    rig.select(0);
    ASSERT_EQ(shown()->trackIndex(), 0);
    rig.choose(shown()->toolsPane(), ChannelToolsPage::imaging);
    rig.select(1, 0);
    EXPECT_EQ(shown()->trackIndex(), 1);
    EXPECT_EQ(shown()->toolsPane()->clipLabel()->text(), "Clip \u00b7 Verse");
    EXPECT_EQ(shown()->toolsPane()->page(), ChannelToolsPage::imaging) << "the operator's page stays";
    EXPECT_TRUE(shown()->imagingPage()->isVisible());

    // An EQ preset rebuilds the strip; the page stays.
    shown()->eqPage()->presetButton(1)->click();
    rig.settle();
    EXPECT_EQ(shown()->toolsPane()->page(), ChannelToolsPage::imaging);

    // Bypass from the dynamics page: the rebuilt strip shows every section off.
    rig.choose(shown()->toolsPane(), ChannelToolsPage::dynamics);
    // The second press starts from dynamics already reset. Bypass must leave them off, not bring
    // the old settings back as a toggle would.
    for (int press = 0; press < 2; ++press) {
        shown()->dynamicsPage()->bypassButton()->click();
        rig.settle();
        // Fetched after settle(), since the click above leads to a new strip with a new page.
        auto* page = shown()->dynamicsPage();
        for (auto s : {MiniDawDynamicsPage::gate, MiniDawDynamicsPage::compressor, MiniDawDynamicsPage::limiter})
            EXPECT_FALSE(page->section(s)->isOn());
        EXPECT_EQ(page->row(9)->valueText(), "+0.0 dB");
        EXPECT_EQ(shown()->toolsPane()->page(), ChannelToolsPage::dynamics);
    }
    EXPECT_EQ(rig.track(1).dynamics, MiniDawDynamics{});

    rig.select(3);
    EXPECT_EQ(shown()->trackIndex(), 3);
    EXPECT_EQ(shown()->toolsPane()->clipLabel(), nullptr);
}

TEST(AudioEditorInspectorStrip, PicturesOfBothPages) {
    InspectorRig rig;
    rig.select(1, 1);
    rig.preview->playing = true;
    // Playback and channel 1's meter reading are set before the strip is built, so they are in
    // place for the first picture.
    rig.preview->meters[1] = {-14, 0.8f, 4.5f, false, true};
    auto* strip = rig.place(new MiniDawInspectorStrip(*rig.state), {1280, 218});
    const QImage dynamics = savePng(rig.host, "inspector_strip_dynamics");
    rig.choose(strip->toolsPane(), ChannelToolsPage::imaging);
    QCoreApplication::processEvents();
    const QImage imaging = savePng(rig.host, "inspector_strip_imaging");
    // The one comparison here: it catches a page switch that left the picture unchanged. The
    // pictures at 1000 wide are only saved.
    EXPECT_NE(dynamics, imaging);
    rig.host.resize(1000, 218);
    QCoreApplication::processEvents();
    savePng(rig.host, "inspector_strip_imaging_1000");
    rig.choose(strip->toolsPane(), ChannelToolsPage::dynamics);
    QCoreApplication::processEvents();
    savePng(rig.host, "inspector_strip_dynamics_1000");
}

} // namespace
} // namespace qv::test
