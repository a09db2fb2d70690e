// A pad's hotkey and colour set the way an operator sets them: the inspector's Hotkey value clicked and a
// key pressed, a swatch clicked, the tile's menu chosen from. Nothing fires while a key is being chosen; a
// key another pad holds is offered to move; each change shows on the tile, undoes, and survives a save
// and a reopen.
#include <QToolButton>

#include "OperatorRig.h"
#include "board/inspector/HotkeyField.h"
#include "board/inspector/RightInspector.h"
#include "shell/theme/PadTileTheme.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "support/LoadAndWait.h"
#include "support/SaveAndWait.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

struct PadKeyAndColorWalk : ::testing::Test {
    OperatorRig rig;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        pads = rig.padsWithAudio();
        ASSERT_GE(pads.size(), 3u);
        ASSERT_TRUE(pads[1].hotkey) << "the demo's pads carry keys";
        select(pads[0]);
    }
    AppStore& store() { return rig.store(); }
    RightInspector* inspector() { return rig.find<RightInspector>(); }
    SoundButton now(const SoundButton& pad) { return *store().document().show().button(pad.id); }

    /// Selected with the sound that the click fires stopped again.
    void select(const SoundButton& pad) {
        PadGridView* grid = rig.grid();
        ASSERT_TRUE(rig.click(grid, grid->tileRect(grid->indexOf(pad.id)).center().toPoint()));
        rig.settle();
        rig.key(Qt::Key_Escape, Qt::ShiftModifier);
        ASSERT_TRUE(rig.waitPlaying(pad.id, false));
        ASSERT_EQ(store().playback().selectedButtonId(), pad.id);
    }
    /// Clicks the Hotkey value and presses `k`: the field waited for it, and the key fired nothing.
    void bind(Qt::Key k) {
        HotkeyField* field = inspector()->hotkeyField();
        ASSERT_TRUE(rig.click(field));
        ASSERT_TRUE(field->listening());
        EXPECT_EQ(field->placeholderText(), "Press a key…");
        rig.key(k);
        rig.settle();
        EXPECT_FALSE(field->listening());
        EXPECT_FALSE(rig.anythingPlaying()) << "a key being bound fired a pad";
    }
    QColor tileColor(const SoundButton& pad) {
        PadGridView* grid = rig.grid();
        return grid->lookAt(grid->indexOf(pad.id)).background;
    }

    static QString name(const PadSwatch& s) { return QString::fromUtf8(s.name.data(), qsizetype(s.name.size())); }

    std::vector<SoundButton> pads;
};

TEST_F(PadKeyAndColorWalk, AHotkeyBoundInTheInspectorFiresMovesClearsUndoesAndIsSaved) {
    bind(Qt::Key_K);
    EXPECT_EQ(now(pads[0]).hotkey, "k");
    EXPECT_EQ(inspector()->summaryValue("Hotkey"), "k");
    rig.png("pad_hotkey_bound");
    rig.key(Qt::Key_K);
    EXPECT_TRUE(rig.waitPlaying(pads[0].id)) << "the bound key fires its pad";
    rig.key(Qt::Key_Escape, Qt::ShiftModifier);
    ASSERT_TRUE(rig.waitPlaying(pads[0].id, false));

    // The second pad's key: named and offered; Cancel keeps both, Move it here takes it in one step.
    const std::string taken = *pads[1].hotkey;
    const Qt::Key takenKey = Qt::Key(QKeySequence(QString::fromStdString(taken))[0].key());
    rig.prompter->alertAnswers = {"Cancel"};
    bind(takenKey);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].title, taken + " is " + pads[1].title + "’s key");
    EXPECT_EQ(rig.prompter->alertsAsked[0].buttons, (std::vector<std::string>{"Move it here", "Cancel"}));
    EXPECT_EQ(now(pads[0]).hotkey, "k");
    EXPECT_EQ(now(pads[1]).hotkey, taken);
    rig.prompter->alertAnswers = {"Move it here"};
    bind(takenKey);
    EXPECT_EQ(now(pads[0]).hotkey, taken);
    EXPECT_FALSE(now(pads[1]).hotkey);
    ASSERT_TRUE(store().document().undo());
    EXPECT_EQ(now(pads[0]).hotkey, "k");
    EXPECT_EQ(now(pads[1]).hotkey, taken) << "one undo gives the key back to its pad";

    // Delete clears, Backspace too; undo brings the key back.
    for (Qt::Key clearKey : {Qt::Key_Delete, Qt::Key_Backspace}) {
        bind(clearKey);
        EXPECT_FALSE(now(pads[0]).hotkey);
        EXPECT_EQ(inspector()->summaryValue("Hotkey"), "—");
        ASSERT_TRUE(store().document().undo());
        EXPECT_EQ(now(pads[0]).hotkey, "k");
    }

    // Saved and opened again, the key still fires the pad.
    TempFolder folder;
    const auto file = folder.path() / "Keys.quorvale";
    ASSERT_TRUE(saveAsAndWait(store().files(), file, false));
    store().files().newShow(false);
    ASSERT_FALSE(store().document().show().button(pads[0].id));
    openAndWait(store().files(), file);
    rig.settle();
    ASSERT_TRUE(store().document().show().button(pads[0].id));
    EXPECT_EQ(now(pads[0]).hotkey, "k");
    rig.key(Qt::Key_K);
    EXPECT_TRUE(rig.waitPlaying(pads[0].id));
    rig.key(Qt::Key_Escape, Qt::ShiftModifier);
    ASSERT_TRUE(rig.waitPlaying(pads[0].id, false));
}

TEST_F(PadKeyAndColorWalk, AColorChosenInTheInspectorOrTheTilesMenuShowsOnTheTileUndoesAndIsSaved) {
    const BoardTheme theme = store().document().theme();
    const auto& swatches = theme.padSwatches();
    ASSERT_GE(swatches.size(), 2u);
    const QColor idle = tileColor(pads[0]);

    QToolButton* first = inspector()->colorButton(name(swatches[0]));
    ASSERT_TRUE(first);
    ASSERT_TRUE(rig.click(first));
    rig.settle();
    EXPECT_EQ(now(pads[0]).colorOverride, swatches[0].rgb);
    EXPECT_EQ(tileColor(pads[0]), themeColor(swatches[0].rgb));
    EXPECT_TRUE(first->isChecked());
    rig.png("pad_color_inspector");

    // The tile's menu: the pad's colour is ticked, another is chosen.
    PadGridView* grid = rig.grid();
    QTest::mouseClick(rig.window().windowHandle(), Qt::RightButton, {},
                      rig.inWindow(grid, grid->tileRect(grid->indexOf(pads[0].id)).center().toPoint()));
    ASSERT_TRUE(QTest::qWaitFor([] { return OperatorRig::popup() != nullptr; }, 2000));
    QMenu* menu = OperatorRig::popup();
    QMenu* colors = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == "Color") colors = a->menu();
    ASSERT_TRUE(colors);
    QStringList ticked;
    for (QAction* a : colors->actions())
        if (a->text().endsWith(" ✓")) ticked << a->text();
    EXPECT_EQ(ticked, QStringList{name(swatches[0]) + " ✓"});
    menu->grab().save(QStringLiteral(QV_VIEW_IMAGE_DIR "/pad_menu.png"));
    ASSERT_TRUE(rig.choose(menu, {"Color"}));
    ASSERT_TRUE(QTest::qWaitFor([colors] { return colors->isVisible(); }, 2000));
    colors->grab().save(QStringLiteral(QV_VIEW_IMAGE_DIR "/pad_menu_color.png"));
    ASSERT_TRUE(rig.choose(colors, {name(swatches[1])}));
    rig.settle();
    EXPECT_EQ(now(pads[0]).colorOverride, swatches[1].rgb);
    EXPECT_EQ(tileColor(pads[0]), themeColor(swatches[1].rgb));

    // Undo takes each choice back, down to the theme's own card.
    ASSERT_TRUE(store().document().undo());
    EXPECT_EQ(now(pads[0]).colorOverride, swatches[0].rgb);
    rig.settle();
    EXPECT_EQ(tileColor(pads[0]), themeColor(swatches[0].rgb));
    ASSERT_TRUE(store().document().undo());
    EXPECT_FALSE(now(pads[0]).colorOverride);
    rig.settle(); // the grid redraws once per turn of the event loop
    EXPECT_EQ(tileColor(pads[0]), idle);
    ASSERT_TRUE(store().document().redo());

    // Default drops it again; saved and opened again, a chosen colour stays on the tile.
    ASSERT_TRUE(rig.click(inspector()->colorButton("Default")));
    EXPECT_FALSE(now(pads[0]).colorOverride);
    ASSERT_TRUE(rig.click(inspector()->colorButton(name(swatches[1]))));
    TempFolder folder;
    const auto file = folder.path() / "Colors.quorvale";
    ASSERT_TRUE(saveAsAndWait(store().files(), file, false));
    store().files().newShow(false);
    openAndWait(store().files(), file);
    rig.settle();
    ASSERT_TRUE(store().document().show().button(pads[0].id));
    EXPECT_EQ(now(pads[0]).colorOverride, swatches[1].rgb);
    EXPECT_EQ(tileColor(pads[0]), themeColor(swatches[1].rgb));
}

} // namespace
} // namespace qv::test
