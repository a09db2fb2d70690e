/*
 * Builds all the cards once and then works in a loop: a control's callback writes to the document,
 * the view preferences, the transport modes or the clocks, their change signals call refresh, and
 * refresh copies the stored values back into the controls. The callbacks do not update other
 * controls or the explaining lines themselves; that is left to refresh. Choices travel as list
 * positions, so the order of a choice's options has to match both its callback and the mapping in
 * refresh. The build steps must all run before the first refresh, which uses every control without
 * a null check.
 */
#include "settings/panes/BoardPane.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/BoardTheme.h"
#include "model/SoundGroup.h"
#include "settings/SettingsControls.h"
#include "shell/widgets/SettingsCard.h"
#include "store/clocks/Clocks.h"
#include "store/core/SettingKeys.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString gridText(std::int64_t columns, std::int64_t rows) { return QString("%1×%2").arg(columns).arg(rows); }

// onPick receives the position in `options`, so reordering a list changes what its callback
// stores. The picker is also the connection's context object, which ends the connection when the
// picker is destroyed.
SettingsChoice* choice(const QString& label, const QStringList& options, const QString& name,
                       std::function<void(int)> onPick) {
    auto* picker = new SettingsChoice(label, options, SettingsChoice::Style::radio);
    picker->setObjectName(name);
    QObject::connect(picker, &SettingsChoice::chosen, picker, [onPick = std::move(onPick)](int i) { onPick(i); });
    return picker;
}

} // namespace

// The pane keeps references to the five groups and owns none of them, so they must outlive it.
// Cards appear in the order of the build calls, since each call adds to the same column.
BoardPane::BoardPane(ShowDocument& document, ShowEditing& editing, ViewPrefs& view, Playback& playback, Clocks& clocks,
                     QWidget* parent)
    : QWidget(parent), document_(document), editing_(editing), view_(view), playback_(playback), clocks_(clocks) {
    column_ = settingsColumn(this, QStringLiteral("boardPane"));
    buildShowCards();
    buildPadCards();
    buildPlayCards();
    buildChromeCards();

    // One slot serves all the signals and rereads everything, so no signal has to be matched to
    // the controls it affects. A new setting shown here needs its signal in one of these lists, or
    // its control goes stale when the value changes elsewhere.
    const auto redraw = [this] { refresh(); };
    connect(&document_, &ShowDocument::showChanged, this, redraw);
    // The list's element type is deduced, so all its signals must have the same signature; one
    // with other parameters needs a connect of its own.
    for (auto signal : {&ViewPrefs::boardPadGapChanged, &ViewPrefs::boardPadCornerChanged,
                        &ViewPrefs::boardPadInnerPadChanged, &ViewPrefs::boardPadFontSizeChanged,
                        &ViewPrefs::boardShowSubtitleChanged, &ViewPrefs::boardShowDurationChanged,
                        &ViewPrefs::boardShowHotkeyChanged, &ViewPrefs::boardShowEmptyTitlesChanged,
                        &ViewPrefs::padKeyCommandsEnabledChanged, &ViewPrefs::viewChromeChanged})
        connect(&view_, signal, this, redraw);
    for (auto signal : {&TransportModes::instantPlayChanged, &TransportModes::padSecondPressChanged,
                        &TransportModes::volumeNormChanged, &TransportModes::stereoChanged,
                        &TransportModes::spaceBarActionChanged})
        connect(&playback_.modes(), signal, this, redraw);
    // The controls are built without their stored values; this first pass fills them in, along
    // with the notes and button texts created empty.
    refresh();
}

void BoardPane::buildShowCards() {
    auto* show = column_->add(new SettingsCard("Show", QStringLiteral("This set’s identity")));
    showName_ = new QLineEdit;
    showName_->setObjectName(QStringLiteral("showName"));
    showName_->setPlaceholderText("Name");
    showName_->setMaximumWidth(280);
    showName_->setMinimumWidth(200);
    // textEdited comes only from the user's typing, not from setText, so the name that refresh
    // writes does not return as another rename. Each keystroke renames the show at once.
    connect(showName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editing_.renameShow(text.toStdString()); });
    show->addLayout(settingsRow("Show name", showName_));

    auto* grid = column_->add(new SettingsCard(
        "How many pads", QStringLiteral("Columns × rows = pad count. More columns/rows → smaller pads.")));
    // setBoardGrid takes both dimensions, so each field supplies its own and reads the other from
    // the document at the moment of the change. The last argument is false here and true for the
    // button that applies the grid to all pages.
    columns_ = settingsNumberField(int(kPageGridLimits.minColumns), int(kPageGridLimits.maxColumns), {},
                              QStringLiteral("gridColumns"),
                              [this](int c) { editing_.setBoardGrid(c, document_.show().gridRows, false); });
    rows_ = settingsNumberField(int(kPageGridLimits.minRows), int(kPageGridLimits.maxRows), {}, QStringLiteral("gridRows"),
                           [this](int r) { editing_.setBoardGrid(document_.show().gridColumns, r, false); });
    grid->addLayout(settingsRow("Columns", columns_));
    grid->addLayout(settingsRow("Rows", rows_));
    pageGrid_ = grid->add(new QLabel);
    pageGrid_->setObjectName(QStringLiteral("pageGrid"));
    // The button is made without a text because its label names the current grid, which refresh
    // fills in. On a click it sends the show's stored columns and rows, not the numbers in the two
    // fields.
    applyAll_ = grid->add(settingsButton({}, QStringLiteral("applyGridToAllPages"), [this] {
        editing_.setBoardGrid(document_.show().gridColumns, document_.show().gridRows, true);
    }));
}

void BoardPane::buildPadCards() {
    auto* column = column_;
    auto* size = column->add(new SettingsCard("Pad size & spacing", QStringLiteral("Density of the live board")));
    // These three fields work in whole points, although the view preferences can hold fractions. A
    // change made here therefore stores a whole number, while refresh cuts the fraction for
    // display only.
    gap_ = settingsNumberField(0, 16, " pt", QStringLiteral("padGap"), [this](int v) { view_.setBoardPadGap(v); });
    corner_ = settingsNumberField(2, 16, " pt", QStringLiteral("padCorner"), [this](int v) { view_.setBoardPadCorner(v); });
    inner_ = settingsNumberField(2, 16, " pt", QStringLiteral("padInner"), [this](int v) { view_.setBoardPadInnerPad(v); });
    size->addLayout(settingsRow("Gap between pads", gap_));
    size->addLayout(settingsRow("Corner radius", corner_));
    size->addLayout(settingsRow("Inner padding", inner_));
    size->addWidget(settingsNote("Pad size itself follows grid columns/rows filling the stage."));

    auto* labels =
        column->add(new SettingsCard("What shows on pads", QStringLiteral("Keep the board readable for show day")));
    // The title size stays a double in both directions, so a half point such as 12.5 is neither
    // cut when stored nor when shown.
    titleSize_ = settingsDecimalField(9, 18, 0.5, 1, " pt", QStringLiteral("padFont"),
                                       [this](double v) { view_.setBoardPadFontSize(v); });
    labels->addLayout(settingsRow("Title size", titleSize_));
    showSubtitle_ = labels->add(settingsToggle("Show subtitle", QStringLiteral("showSubtitle"),
                                              [this](bool on) { view_.setBoardShowSubtitle(on); }));
    showDuration_ = labels->add(settingsToggle("Show duration", QStringLiteral("showDuration"),
                                              [this](bool on) { view_.setBoardShowDuration(on); }));
    showHotkey_ = labels->add(settingsToggle("Show hotkey badge", QStringLiteral("showHotkey"),
                                            [this](bool on) { view_.setBoardShowHotkey(on); }));
    showEmpty_ = labels->add(settingsToggle("Show dash on empty pads", QStringLiteral("showEmptyTitles"),
                                           [this](bool on) { view_.setBoardShowEmptyTitles(on); }));

    auto* keys = column->add(new SettingsCard(
        "Pad key commands",
        QStringLiteral("Letters and digits that fire board pads. Same switch as the Keys pill and View menu.")));
    // The pill's and the menu's operation, so the "Keys" pill and the status line follow.
    padKeys_ = keys->add(settingsToggle("Pad key commands", QStringLiteral("padKeyCommands"),
                                       [this](bool on) { view_.switchPadKeyCommands(on); }));
    // Left empty here: the sentence depends on the switch, and refresh writes it.
    padKeysLine_ = keys->add(settingsNote({}));
}

void BoardPane::buildPlayCards() {
    auto* column = column_;
    auto* play = column->add(new SettingsCard("Play behavior"));
    instantPlay_ = play->add(settingsToggle("Instant Play", QStringLiteral("instantPlay"),
                                           [this](bool on) { playback_.modes().setInstantPlay(on); }));
    instantPlayLine_ = play->add(settingsNote({}));
    // Position 0 stacks and position 1 stops; refresh maps the stored action back to the same
    // positions. Reordering the two texts means changing both places, or the pane would show the
    // opposite of what is stored.
    secondPress_ = play->add(choice("Playing pad · second press", {"Stack another voice", "Stop this pad"},
                                    QStringLiteral("padSecondPress"), [this](int i) {
                                        playback_.modes().setPadSecondPress(i == 0 ? PadSecondPressAction::stack
                                                                           : PadSecondPressAction::stop);
                                    }));
    secondPressLine_ = play->add(settingsNote({}));
    volumeNorm_ = play->add(settingsToggle("Volume Normalization", QStringLiteral("volumeNorm"),
                                          [this](bool on) { playback_.modes().setVolumeNorm(on); }));
    stereo_ = play->add(
        settingsToggle("Stereo path flag", QStringLiteral("stereo"), [this](bool on) { playback_.modes().setStereo(on); }));

    auto* space = column->add(new SettingsCard(
        "Space bar (Board only)", QStringLiteral("Stacks Space is always GO — this does not apply there.")));
    // The same pairing as for the second press: position 0 is stack, position 1 is pause, and
    // refresh has the reverse mapping.
    spaceBar_ = space->add(choice(
        "Space does", {"Stack selected cue", "Pause / resume"}, QStringLiteral("spaceBarAction"),
        [this](int i) { playback_.modes().setSpaceBarAction(i == 0 ? SpaceBarAction::stack : SpaceBarAction::pause); }));
    spaceBarLine_ = space->add(settingsNote({}));
    space->addWidget(
        settingsNote("← ↑ ↓ → always move the highlighted pad. Esc is always fade stop (Shift+Esc hard cut)."));

    auto* look = column->add(new SettingsCard(
        "Look", QStringLiteral("Presets only — no cluttered theme manager. Colors live on pads + chrome.")));
    QStringList names;
    // The options follow the order of BoardTheme::all(), so a picked position can index that list
    // directly and refresh can turn a theme's position back into a choice.
    for (const BoardTheme& t : BoardTheme::all())
        names << qs(t.name);
    theme_ = look->add(choice("Board theme", names, QStringLiteral("boardTheme"), [this](int i) {
        // at() throws on a position outside the list instead of reading past its end. The theme's
        // id is what refresh later compares with the show to find the current choice.
        const BoardTheme& t = BoardTheme::all().at(std::size_t(i));
        editing_.applyTheme(t.id, t.name);
    }));
    look->addWidget(settingsNote("Idle / Play / Cue / accent colors come with each preset. Full theme editor "
                                 "deliberately left out — keep show day simple."));
}

void BoardPane::buildChromeCards() {
    auto* column = column_;
    // Makes the callback for one flag of the view chrome, named by a pointer to member. The
    // callback copies the current chrome when it runs, changes that flag and saves the whole
    // struct, so flags changed elsewhere since the pane was built keep their values. `field` is
    // captured by value because flipChrome's parameter is gone by the time the toggle is used.
    const auto flipChrome = [this](bool ViewChrome::*field) {
        return [this, field](bool on) {
            ViewChrome chrome = view_.viewChrome();
            chrome.*field = on;
            view_.setViewChromeSaved(std::move(chrome));
        };
    };
    auto* hero = column->add(new SettingsCard("Stage Hero"));
    stageHero_ = hero->add(
        settingsToggle("Show Stage Hero", QStringLiteral("showStageHero"), flipChrome(&ViewChrome::showStageHero)));
    // The two hero clock flags are written through Clocks, not through flipChrome, although
    // refresh reads them from the view chrome like the others. The Clocks pane's hero toggles make
    // the same calls, and both panes redraw on viewChromeChanged, so they show the same state.
    heroGameClock_ = hero->add(settingsToggle("Game clock in hero", QStringLiteral("heroGameClock"),
                                             [this](bool on) { clocks_.setHeroGameClockVisible(on); }));
    heroShotClock_ = hero->add(settingsToggle("Shot clock in hero", QStringLiteral("heroShotClock"),
                                             [this](bool on) { clocks_.setHeroShotClockVisible(on); }));
    hero->addWidget(settingsNote("Drag the handle under the hero to expand or collapse."));
    hero->add(settingsButton("Reset hero height", QStringLiteral("resetHeroHeight"), [this] {
        // The height is set before the persist call, which takes no value of its own. No control
        // on this pane shows the height.
        view_.setBoardHeroHeight(setting::heroHeight.fallback); // its height before any drag
        view_.persistBoardChrome();
    }));

    auto* dock = column->add(new SettingsCard("Dock Stop & Pause"));
    dockStop_ = dock->add(
        settingsToggle("Show Stop button", QStringLiteral("showDockStop"), flipChrome(&ViewChrome::showDockStop)));
    dockPause_ = dock->add(
        settingsToggle("Show Pause button", QStringLiteral("showDockPause"), flipChrome(&ViewChrome::showDockPause)));
}

// Goes through every stored value on each call, whichever signal caused it. Settings that also
// have an explaining line are read once into a local, so that the control and its sentence cannot
// disagree.
void BoardPane::refresh() {
    const ShowSet& show = document_.show();
    setQuietly(showName_, qs(show.name));
    setQuietly(columns_, int(show.gridColumns));
    setQuietly(rows_, int(show.gridRows));
    // The current page has its own columns and rows, which can differ from the show's: the label
    // describes the page, while the two fields and the apply button use the show's grid. A page of
    // 8 columns and 4 rows reads "8×4 = 32 pads".
    const SoundPage page = document_.currentPage();
    pageGrid_->setText(
        QString("This page: %1 = %2 pads").arg(gridText(page.columns, page.rows)).arg(page.columns * page.rows));
    applyAll_->setText("Apply " + gridText(show.gridColumns, show.gridRows) + " to all pages");

    // Labels show whole points; the stored value may carry a fraction.
    setQuietly(gap_, int(std::trunc(view_.boardPadGap())));
    // trunc drops the fraction instead of rounding, so a stored 6.9 shows as 6.
    setQuietly(corner_, int(std::trunc(view_.boardPadCorner())));
    setQuietly(inner_, int(std::trunc(view_.boardPadInnerPad())));
    setQuietly(titleSize_, view_.boardPadFontSize());
    setQuietly(showSubtitle_, view_.boardShowSubtitle());
    setQuietly(showDuration_, view_.boardShowDuration());
    setQuietly(showHotkey_, view_.boardShowHotkey());
    setQuietly(showEmpty_, view_.boardShowEmptyTitles());

    const bool keys = view_.padKeyCommandsEnabled();
    setQuietly(padKeys_, keys);
    padKeysLine_->setText(
        keys ? "ON — pad hotkeys and 1–9 / 0 fire the board. Esc / Space / arrows still work."
             : "OFF — typing won’t fire pads (safe for search/notes). Esc / Space / arrows still work.");

    const bool instant = playback_.modes().instantPlay();
    setQuietly(instantPlay_, instant);
    instantPlayLine_->setText(instant ? "ON — click a pad fires it immediately. Arrows still move selection."
                                      : "OFF — click or arrows select; Space follows the Space bar setting below.");
    // Only stop is tested for, so any other value shows as stacking, the first option.
    const bool stopsPad = playback_.modes().padSecondPress() == PadSecondPressAction::stop;
    secondPress_->setCurrent(stopsPad ? 1 : 0);
    secondPressLine_->setText(
        stopsPad
            ? "Second click or hotkey stops this pad only (classic click-to-kill). Turn on Rapid Fire or choose Stack "
              "to re-trigger without stopping."
            : "Second click or hotkey starts another copy of this pad so it can layer — same idea as stacking any "
              "other pad. Works even in Cue mode for this pad only.");
    setQuietly(volumeNorm_, playback_.modes().volumeNorm());
    setQuietly(stereo_, playback_.modes().stereo());

    // As above, any value other than pause shows as the first option.
    const bool pauses = playback_.modes().spaceBarAction() == SpaceBarAction::pause;
    spaceBar_->setCurrent(pauses ? 1 : 0);
    spaceBarLine_->setText(pauses ? "Space pauses or resumes all voices. Arrow keys still move the board selection."
                                  : "Space fires the highlighted pad. With Multi-Play on, cues layer. Use ←↑↓→ to move "
                                    "selection anytime.");

    const auto& themes = BoardTheme::all();
    // The show stores a theme id, not a position, so reordering the list of themes does not change
    // a show's theme.
    const auto found =
        std::find_if(themes.begin(), themes.end(), [&](const BoardTheme& t) { return t.id == show.themeId; });
    // The third theme gives position 2. An id that is not in the list gives -1, since the distance
    // to end() would be a position one past the last option.
    theme_->setCurrent(found == themes.end() ? -1 : int(found - themes.begin()));

    // Read after any callback has saved its copy, so these five boxes reflect the stored chrome
    // and not what was clicked.
    const ViewChrome& chrome = view_.viewChrome();
    setQuietly(stageHero_, chrome.showStageHero);
    setQuietly(heroGameClock_, chrome.showHeroGameClock);
    setQuietly(heroShotClock_, chrome.showHeroShotClock);
    setQuietly(dockStop_, chrome.showDockStop);
    setQuietly(dockPause_, chrome.showDockPause);
}

} // namespace qv
