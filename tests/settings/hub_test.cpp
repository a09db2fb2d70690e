// The settings hub: its sidebar, its frame sizes, the router with the show badge, following the store's
// pane, the footer's status line, and closing by every route.
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <memory>

#include "SettingsTestSupport.h"
#include "settings/SettingsHub.h"
#include "settings/SettingsParts.h"
#include "shell/PlaceholderPanel.h"
#include "store/core/SettingKeys.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

using Sheet = ShellState::Sheet;

// Builds hubs over the fixture's store and checks that the hub and the store's shell state agree.
// The store holds the requested pane and whether the sheet is shown; the hub keeps its own current
// pane, takes over the store's when it comes on screen or the store changes, and does not write
// sidebar clicks back. Tests set the store first, then make and show a hub, act on it, and let
// events and deletions settle before they look at a replaced page. Some use the registered sheet
// instead of makeHub, to get the real panes.
class HubTest : public SettingsFixture {
public:
    ShellState& shell() { return store().shell(); }
    // The hubs a test makes share one shell state, so a later hub sees what an earlier one left
    // there. Without a builder the hub has no panes of its own to show and falls back on
    // placeholders.
    std::unique_ptr<SettingsHub> makeHub(SettingsHub::PaneBuilder panes = {}) {
        auto hub = std::make_unique<SettingsHub>(shell(), std::move(panes));
        // The hub is laid out and gets its show events as usual, but no window appears on the
        // desktop.
        hub->setAttribute(Qt::WA_DontShowOnScreen);
        return hub;
    }

protected:
    // Only the pointer is passed on, so the title has to end in a null character.
    static QString paneTitle(SettingsPane pane) { return QString::fromUtf8(settings_pane::title(pane).data()); }
};

/// The sidebar's headers and rows from top to bottom: "# HEADER" or the row's title.
QStringList sidebarListing(SettingsHub& hub) {
    // Found by object name, so the listing depends on the sidebar keeping that name.
    auto* area = hub.findChild<QScrollArea*>(QStringLiteral("settingsSidebar"));
    QStringList out;
    // With no sidebar the list is empty, and the caller's comparison fails instead of the test
    // crashing.
    if (!area || !area->widget() || !area->widget()->layout()) return out;
    QLayout* column = area->widget()->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        // Spacers in the layout have no widget and are passed over.
        if (!w) continue;
        if (auto* header = qobject_cast<QLabel*>(w))
            out << "# " + header->text();
        else if (auto* row = qobject_cast<QAbstractButton*>(w))
            out << row->text();
    }
    return out;
}

TEST_F(HubTest, TheSidebarListsSevenGroupsAndEighteenPanesInItsOwnOrder) {
    auto hub = makeHub();
    const QStringList expected{"# PREFERENCES", "General",  "# WORKSPACE",   "Board",     "Stacks",  "Transport & Cues",
                               "# SHOW OPS",    "Show Ops", "Clocks",        "Surfaces",  "Video",   "# AUDIO",
                               "Devices",       "Patch",    "Mix",           "# CONTROL", "MIDI",    "Companion",
                               "Safety",        "# MEDIA",  "Media Library", "# ACCOUNT", "Updates", "Legal",
                               "About"};
    EXPECT_EQ(sidebarListing(*hub), expected);
    // The router test relies on this width when it picks a pixel at x = 100 from the middle of the
    // sidebar.
    EXPECT_EQ(hub->findChild<QScrollArea*>(QStringLiteral("settingsSidebar"))->width(), 200);
}

// Walks through both frame classes in an order that covers each kind of change, then puts the hub
// in hosts larger and smaller than the frame allows.
TEST_F(HubTest, TheFrameKeepsItsSizesAndWidensForDevicesAndPatch) {
    auto hub = makeHub();
    hub->show();
    struct Step {
        SettingsPane pane;
        bool wide;
    };
    // Normal → wide → normal → wide → wide (Patch after Devices keeps the wide frame).
    const Step steps[] = {{SettingsPane::general, false},     {SettingsPane::audioDevices, true},
                          {SettingsPane::general, false},     {SettingsPane::audioPatch, true},
                          {SettingsPane::audioDevices, true}, {SettingsPane::about, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(settings_pane::id(step.pane));
        hub->selectPane(step.pane);
        EXPECT_EQ(hub->settingsWide(), step.wide);
        QWidget* frame = hub->frame();
        // The ideal widths lie inside these ranges: 920 between 720 and 1100, 1080 between 960 and
        // 1200. The heights are the same for both classes.
        const int minWidth = step.wide ? 960 : 720;
        const int maxWidth = step.wide ? 1200 : 1100;
        EXPECT_EQ(frame->minimumSize(), QSize(minWidth, 560));
        EXPECT_EQ(frame->maximumSize(), QSize(maxWidth, 920));
        EXPECT_EQ(hub->sizeHint(), step.wide ? QSize(1080, 700) : QSize(920, 700));
        // The frame changes at once, to the ideal size of its class.
        EXPECT_EQ(frame->size(), hub->sizeHint());
    }

    // A host bigger than the largest frame: the frame keeps its maximum and stays centred; a smaller one
    // never squeezes it below its minimum.
    hub->selectPane(SettingsPane::general);
    hub->resize(1500, 1100);
    // The space left over is split evenly: (1500 − 1100) / 2 = 200 at the sides and (1100 − 920) /
    // 2 = 90 above and below.
    EXPECT_EQ(hub->frame()->geometry(), QRect(200, 90, 1100, 920));
    hub->resize(500, 300);
    EXPECT_GE(hub->frame()->width(), 720);
    EXPECT_GE(hub->frame()->height(), 560);
}

// Runs one hub through a chain of steps. Each step starts from the state the one before left, so
// the order of the table matters; after each, the hub's pane and the store's pane are checked
// separately, because they may differ.
TEST_F(HubTest, TheHubFollowsTheStoresPaneAsItComesOnScreenAndWhileShown) {
    struct Step {
        const char* what;
        // Takes both the fixture and the hub, since some steps change the store, some the hub and
        // some both.
        std::function<void(HubTest&, SettingsHub&)> act;
        SettingsPane shown;
        std::optional<SettingsPane> stored;
    };
    // The pane is captured by value: the returned function runs long after this call's parameter
    // is gone.
    auto setStored = [](std::optional<SettingsPane> pane) {
        return [pane](HubTest& t, SettingsHub&) { t.shell().setSettingsPane(pane); };
    };
    auto click = [](SettingsPane pane) {
        return [pane](HubTest&, SettingsHub& hub) { QTest::mouseClick(hub.sidebarRow(pane), Qt::LeftButton); };
    };
    // The third step depends on the second. The click moved the hub to Stacks while the store
    // still held Board, so asking for Board again changes nothing in the store and the hub stays
    // on Stacks.
    const Step steps[] = {
        {"the store asks for Board", setStored(SettingsPane::board), SettingsPane::board, SettingsPane::board},
        {"a sidebar click shows Stacks and leaves the store alone", click(SettingsPane::stacks), SettingsPane::stacks,
         SettingsPane::board},
        {"Board again is no change of the store: nothing moves", setStored(SettingsPane::board), SettingsPane::stacks,
         SettingsPane::board},
        {"another pane moves the selection", setStored(SettingsPane::remote), SettingsPane::remote,
         SettingsPane::remote},
        {"a change to none is ignored", setStored(std::nullopt), SettingsPane::remote, std::nullopt},
        {"a hidden hub does not follow",
         [](HubTest& t, SettingsHub& hub) {
             // Hidden before the store changes; the other way round the hub would follow to Video
             // at once and the step would prove nothing.
             hub.hide();
             t.shell().setSettingsPane(SettingsPane::video);
         },
         SettingsPane::remote, SettingsPane::video},
        {"coming on screen takes the stored pane", [](HubTest&, SettingsHub& hub) { hub.show(); }, SettingsPane::video,
         SettingsPane::video},
        {"coming on screen with none keeps its own",
         [](HubTest& t, SettingsHub& hub) {
             // The store is emptied while the hub is hidden, so show() finds no pane to take and
             // the hub stays on Video.
             hub.hide();
             t.shell().setSettingsPane(std::nullopt);
             hub.show();
         },
         SettingsPane::video, std::nullopt},
    };
    auto hub = makeHub();
    // Checked before show(), which could take over a pane from the store.
    EXPECT_EQ(hub->pane(), SettingsPane::general); // a new hub with nothing asked for
    hub->show();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*this, *hub);
        // A pane change replaces the page and deletes the old one later, so both are finished
        // before anything is compared.
        settleEventsAndDeletions();
        EXPECT_EQ(hub->pane(), step.shown);
        EXPECT_EQ(shell().settingsPane(), step.stored);
        // The header names the shown pane and only its row is highlighted.
        EXPECT_EQ(hub->subtitleLabel()->text().toStdString(), settings_pane::subtitle(step.shown));
        // Goes through all panes, so a row that kept its highlight from the step before would fail
        // too.
        for (SettingsPane pane : settings_pane::allCases)
            EXPECT_EQ(hub->sidebarRow(pane)->isChecked(), pane == step.shown) << settings_pane::id(pane);
    }
}

TEST_F(HubTest, AHubOpenedOnPatchShowsItWideWithItsSubtitle) {
    // Stored before the hub exists: the hub must pick the pane up from the store, with no change
    // signal to tell it.
    shell().setSettingsPane(SettingsPane::audioPatch);
    shell().setShown(Sheet::showSetup, true);
    auto hub = makeHub();
    hub->show();
    EXPECT_EQ(hub->pane(), SettingsPane::audioPatch);
    EXPECT_TRUE(hub->sidebarRow(SettingsPane::audioPatch)->isChecked());
    EXPECT_EQ(hub->subtitleLabel()->text(), "Where each bus lands on the interface");
    // 960 is the least width of the wide frame; a hub that took the pane but kept the normal 920
    // would fail.
    EXPECT_GE(hub->frame()->width(), 960);
    savePng(*hub, "hub-patch");
}

// Records the two store signals and the dismiss call in one list, so each way of closing is
// checked for order as well as for its end state.
TEST_F(HubTest, EveryWayOfClosingLowersTheSheetThenClearsThePaneThenDismisses) {
    struct Way {
        const char* name;
        std::function<void(SettingsHub&)> close;
    };
    const Way ways[] = {
        {"close button", [](SettingsHub& hub) { QTest::mouseClick(hub.closeButton(), Qt::LeftButton); }},
        {"Done", [](SettingsHub& hub) { QTest::mouseClick(hub.doneButton(), Qt::LeftButton); }},
        {"Escape", [](SettingsHub& hub) { QTest::keyClick(&hub, Qt::Key_Escape); }},
        {"Return", [](SettingsHub& hub) { QTest::keyClick(&hub, Qt::Key_Return); }},
        {"Ctrl+.", [](SettingsHub& hub) { QTest::keyClick(&hub, Qt::Key_Period, Qt::ControlModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Opened again for each way, because closing lowers the sheet and clears the pane.
        shell().openSettings(SettingsPane::stacks);
        auto hub = makeHub();
        hub->show();
        // Without a pane in place first, the "no pane" entry below could not come from closing.
        ASSERT_EQ(hub->pane(), SettingsPane::stacks);
        QStringList order;
        const auto a = QObject::connect(&shell(), &ShellState::shownChanged, [&](Sheet sheet) {
            // The signal is sent for other sheets too; only the settings sheet belongs in the
            // order.
            if (sheet == Sheet::showSetup) order << (shell().isShown(sheet) ? "shown" : "hidden");
        });
        const auto b = QObject::connect(&shell(), &ShellState::settingsPaneChanged,
                                        [&] { order << (shell().settingsPane() ? "pane" : "no pane"); });
        // A host's own dismiss takes the place of closing the window, so the call can be recorded
        // here.
        hub->setDismiss([&] { order << "dismiss"; });
        way.close(*hub);
        // Both handlers write to a list that lives for this pass only, while the shell lives on.
        // Left connected, they would write to a dead list when the next pass opens the settings.
        QObject::disconnect(a);
        QObject::disconnect(b);
        // The exact list also rules out a step that happens twice.
        EXPECT_EQ(order, QStringList({"hidden", "no pane", "dismiss"}));
        EXPECT_FALSE(shell().isShown(Sheet::showSetup));
        EXPECT_EQ(shell().settingsPane(), std::nullopt);
    }

    // Without a host's own dismiss the hub's window closes; the next hub starts on General.
    shell().openSettings(SettingsPane::board);
    auto hub = makeHub();
    hub->show();
    QTest::mouseClick(hub->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(hub->isVisible());
    // The first hub was closed on Board, but closing cleared the stored pane, so the new one finds
    // nothing to take over.
    auto next = makeHub();
    next->show();
    EXPECT_EQ(next->pane(), SettingsPane::general);
}

// Return has two meanings in the hub: in a text field it commits the entry, elsewhere it closes.
// The registered sheet is used because the test needs the real Stacks pane with its number field.
TEST_F(HubTest, ReturnInATextFieldCommitsTheFieldAndKeepsTheHubOpen) {
    ShellParts parts;
    addSettingsParts(parts);
    shell().openSettings(SettingsPane::stacks);
    // Made without a parent, so the test owns the widget and deletes it at the end; the hub
    // pointer below only looks at it.
    std::unique_ptr<QWidget> widget(parts.sheets.at(Sheet::showSetup)(store(), nullptr));
    auto* hub = qobject_cast<SettingsHub*>(widget.get());
    ASSERT_TRUE(hub);
    hub->setAttribute(Qt::WA_DontShowOnScreen);
    hub->show();
    hub->activateWindow();
    auto* field = hub->findChild<QLineEdit*>(QStringLiteral("numberIncrement"));
    ASSERT_TRUE(field);
    field->setFocus();
    // With the old number selected the 3 replaces it and is not added to it.
    field->selectAll();
    QTest::keyClicks(field, "3");
    // The field has to keep this key for itself; if it went on to the hub, the sheet would close
    // and the checks below would fail.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(prefs().get(setting::numberIncrement), 3);
    EXPECT_TRUE(shell().isShown(Sheet::showSetup));
    EXPECT_TRUE(hub->isVisible());
    // Return elsewhere is the default action.
    hub->doneButton()->setFocus();
    // Sent to a sidebar row and not to the Done button, so the close must come from the hub's
    // default action and not from a button press.
    QTest::keyClick(hub->sidebarRow(SettingsPane::stacks), Qt::Key_Return);
    EXPECT_FALSE(shell().isShown(Sheet::showSetup));
}

// Visits every pane with a builder that knows three of them, so built views and placeholders go
// through the same page, badge and padding.
TEST_F(HubTest, TheRouterShowsEachPaneWithTheBadgeOnlyOnTheShowScopedOnes) {
    // Panes with a builder show what it builds; the others a placeholder with the pane's title and subtitle.
    const std::set<SettingsPane> built{SettingsPane::general, SettingsPane::showOps, SettingsPane::audio};
    // The builder refers to the set above, which outlives the hub because it is declared first.
    auto hub = makeHub([&built](SettingsPane pane, QWidget* parent) -> QWidget* {
        // Null tells the hub that this pane has no view, and it shows a placeholder instead.
        if (!built.count(pane)) return nullptr;
        auto* w = new QLabel(QStringLiteral("built ") + QString::fromUtf8(settings_pane::id(pane).data()), parent);
        w->setObjectName(QStringLiteral("builtPane"));
        return w;
    });
    hub->show();
    const std::set<SettingsPane> badged{SettingsPane::showOps, SettingsPane::gameClock, SettingsPane::surfaces,
                                        SettingsPane::video};
    for (SettingsPane pane : settings_pane::allCases) {
        SCOPED_TRACE(settings_pane::id(pane));
        hub->selectPane(pane);
        settleEventsAndDeletions(); // the pane left behind is gone
        // Looked up again for each pane, since the page before has been deleted by now.
        QWidget* page = hub->detailArea()->widget();
        ASSERT_TRUE(page);
        // Counts the badges, so a second badge on one page fails as well as one on the wrong pane.
        EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("showBadge")).size(), badged.count(pane) ? 1 : 0);
        if (built.count(pane)) {
            auto* view = qobject_cast<QLabel*>(hub->detailView());
            ASSERT_TRUE(view);
            EXPECT_EQ(view->text().toStdString(), "built " + std::string(settings_pane::id(pane)));
        } else {
            auto* placeholder = qobject_cast<PlaceholderPanel*>(hub->detailView());
            ASSERT_TRUE(placeholder);
            EXPECT_EQ(placeholder->title(), paneTitle(pane));
            EXPECT_EQ(placeholder->description().toStdString(), settings_pane::subtitle(pane));
        }
        // One page at a time, padded 16 px inside the scrolling area.
        EXPECT_EQ(hub->findChildren<QWidget*>(QStringLiteral("settingsDetailPage")).size(), 1);
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    }
    // Below a short pane the window background shows, beside the sidebar's own.
    hub->selectPane(SettingsPane::about);
    settleEventsAndDeletions();
    const QImage about = savePng(*hub, "hub-router-about");
    // The point lies in the middle of the width, right of the 200 px sidebar, and 120 px above the
    // bottom edge, below the short About content and above the footer.
    EXPECT_EQ(about.pixelColor(about.width() / 2, about.height() - 120), SettingsHub::windowBackground());
    EXPECT_EQ(about.pixelColor(100, about.height() - 120), SettingsHub::sidebarBackground());
    hub->selectPane(SettingsPane::showOps);
    savePng(*hub, "hub-router-showops");
}

TEST_F(HubTest, TheFooterShowsTheStatusLineOnOneLine) {
    auto hub = makeHub();
    hub->show();
    shell().setStatusMessage("Sport · Basketball");
    EXPECT_EQ(hub->statusLabel()->text(), "Sport · Basketball");
    const QString longText = QString("Spill Stacks→Board · Light + select + NOW ").repeated(8);
    shell().setStatusMessage(longText.toStdString());
    // The label may cut its text only when it is laid out again, so events are handled before it
    // is read.
    settleEventsAndDeletions();
    EXPECT_NE(hub->statusLabel()->text(), longText); // cut, not wrapped
    EXPECT_FALSE(hub->statusLabel()->wordWrap());
    // Twice the font height leaves room for margins around one line of text.
    EXPECT_LE(hub->statusLabel()->height(), 2 * hub->statusLabel()->fontMetrics().height());
}

// As operators run it (animations on) and as end-state tests do (off): every pane is reachable from the
// sidebar twice over, and the registered hub shows every pane it has (Updates needs the run's update
// manager: the safety suite checks it).
TEST_F(HubTest, TheRegisteredHubRendersEveryPaneWithAndWithoutAnimations) {
    ShellParts parts;
    addSettingsParts(parts);
    ASSERT_TRUE(parts.sheets.count(Sheet::showSetup));
    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        QVMotion::setAnimationsEnabled(animations);
        std::unique_ptr<QWidget> hubWidget(parts.sheets.at(Sheet::showSetup)(store(), nullptr));
        auto* hub = qobject_cast<SettingsHub*>(hubWidget.get());
        ASSERT_TRUE(hub);
        hub->setAttribute(Qt::WA_DontShowOnScreen);
        hub->show();
        // The first round leaves each page behind and deletes it, so the second shows that a pane
        // can be built again.
        for (int round = 0; round < 2; ++round)
            for (SettingsPane pane : settings_pane::sidebarOrder) {
                QTest::mouseClick(hub->sidebarRow(pane), Qt::LeftButton);
                settleEventsAndDeletions();
                // Stops the test at the first row that does not lead to its pane, as the later
                // checks would only repeat the failure.
                ASSERT_EQ(hub->pane(), pane);
                // Nothing here has asked the store for a pane, so a click that wrote one would
                // show up at once.
                EXPECT_EQ(shell().settingsPane(), std::nullopt);
            }
        for (SettingsPane pane : {SettingsPane::general, SettingsPane::board, SettingsPane::stacks, SettingsPane::showOps,
                                  SettingsPane::gameClock, SettingsPane::safety, SettingsPane::legal,
                                  SettingsPane::about}) {
            hub->selectPane(pane);
            settleEventsAndDeletions();
            EXPECT_FALSE(qobject_cast<PlaceholderPanel*>(hub->detailView())) << settings_pane::id(pane);
            const QImage image =
                savePng(*hub, QStringLiteral("hub-%1%2")
                                  .arg(QString::fromUtf8(settings_pane::id(pane).data()), animations ? "" : "-still"));
            // The header bar in the hub's bar colour.
            EXPECT_EQ(image.pixelColor(4, 4), SettingsHub::barBackground());
        }
        // At the narrowest frame every pane fits its detail area: nothing is cut at the right edge.
        const QSize wide = hub->size();
        // The smallest size the hub allows is the hardest case for the panes' widths.
        hub->resize(hub->minimumSize());
        for (SettingsPane pane : settings_pane::sidebarOrder) {
            hub->selectPane(pane);
            settleEventsAndDeletions();
            const QWidget* page = hub->detailArea()->widget();
            ASSERT_TRUE(page);
            // The hint is the least width the page's layout can take; when it is larger than the
            // viewport, the right edge is cut off or has to be scrolled to.
            EXPECT_LE(page->minimumSizeHint().width(), hub->detailArea()->viewport()->width())
                << settings_pane::id(pane);
            // The narrow pictures are saved in the pass without animations only, so there is one
            // set of them.
            if (!animations)
                savePng(*hub, QStringLiteral("hub-narrow-%1").arg(QString::fromUtf8(settings_pane::id(pane).data())));
        }
        hub->resize(wide);
    }
    // The switch does not belong to this hub and outlasts it, so it is turned on again for the
    // tests that run afterwards.
    QVMotion::setAnimationsEnabled(true);
}

} // namespace
} // namespace qv::test
