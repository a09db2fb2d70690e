/*
 * Shows and controls the game clock and the shot clock. Controls call operations on Clocks or on
 * the pop-out window, and refresh redraws the pane from the show's options, the live clock states,
 * the view chrome and the pop-out's visibility. Because clock ticks also trigger refresh, work
 * that would be costly or disruptive there, such as setting style sheets and rebuilding preset
 * buttons, is skipped when nothing has changed. The shot clock lengths are the exception to
 * writing at once: they are typed as text and checked by commitSeconds when editing ends.
 */
#include "settings/panes/ClocksPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/BoardTheme.h"
#include "model/GameClockState.h"
#include "settings/panes/AdaptiveButtonGrid.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/widgets/SettingsCard.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

// One button that shifts the game clock: a negative number of seconds takes time off and a
// positive one adds it. The label also becomes part of the button's object name, so it has to be
// unique within the table.
struct Nudge {
    const char* label;
    double seconds;
};
// The minus signs are U+2212, as on the stage displays.
constexpr Nudge kNudges[] = {{"−5m", -300}, {"−1m", -60}, {"+1m", 60}, {"+5m", 300}, {"−10s", -10}, {"+10s", 10}};

constexpr int kPresetColumnWidth = 100;
constexpr int kPresetGap = 6;

// Margins are zeroed because a nested layout would otherwise indent its row against the rest of
// the card.
QHBoxLayout* row(int spacing) {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Setting a style sheet makes Qt restyle the widget even when the text is the same, and refresh
// comes here on every tick, so an unchanged colour is skipped.
void setColor(QLabel* label, const QColor& color) {
    const QString sheet = QStringLiteral("color: %1;").arg(color.name());
    if (label->styleSheet() != sheet) label->setStyleSheet(sheet);
}

// Uses the fewest digits that still read back as the same number: 24 stays "24", and 14.5 becomes
// "14.5" or "14,5" by locale. commitSeconds parses with the default locale too, so a text written
// here can be read back.
QString secondsText(double seconds) { return QLocale().toString(seconds, 'f', QLocale::FloatingPointShortest); }

QLineEdit* secondsField(const QString& name) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setFixedWidth(60);
    field->setAlignment(Qt::AlignRight);
    return field;
}

} // namespace

// popOut_ is a reference obtained from GameClockPopOut::of, so the pane does not own the window.
// The groups are held by reference as well and must outlive the pane. As all controls are used by
// refresh, the four build calls come before it.
ClocksPane::ClocksPane(ShowDocument& document, Clocks& clocks, ViewPrefs& view, Playback& playback, ShellState& shell,
                       QWidget* parent)
    : QWidget(parent), document_(document), clocks_(clocks), view_(view),
      popOut_(GameClockPopOut::of(clocks, document, playback, shell)) {
    column_ = settingsColumn(this, QStringLiteral("clocksPane"));
    buildGameClockCard();
    buildPresetCard();
    buildShotClockCard();
    buildOutputCards();

    const auto redraw = [this] { refresh(); };
    connect(&document_, &ShowDocument::showOptionsChanged, this, redraw);
    // Every clock operation and tick ends in a request to redraw the stage windows.
    connect(&clocks_, &Clocks::surfacesRefreshRequested, this, redraw);
    connect(&clocks_, &Clocks::clockZeroFlashChanged, this, redraw);
    connect(&view_, &ViewPrefs::viewChromeChanged, this, redraw);
    // The button's label and action depend on whether the window is open, so the pane also redraws
    // when its visibility changes by other means than this button.
    connect(&popOut_, &GameClockPopOut::visibleChanged, this, redraw);
    refresh();
}

void ClocksPane::buildGameClockCard() {
    auto* card = column_->add(new SettingsCard("Game clock"));
    gameEnabled_ = card->add(settingsToggle("Enable game clock", QStringLiteral("gameClockEnabled"),
                                            [this](bool on) { clocks_.setGameClockEnabled(on); }));

    auto* reading = row(12);
    // Text and colour are left to refresh; only the fonts are fixed here. The monospaced digits
    // keep the reading from shifting sideways as it counts.
    gameReading_ = new QLabel;
    gameReading_->setObjectName(QStringLiteral("gameClockReading"));
    gameReading_->setFont(QVFonts::mono(36, QFont::Bold));
    gameRunState_ = new QLabel;
    gameRunState_->setObjectName(QStringLiteral("gameClockRunState"));
    gameRunState_->setFont(QVFonts::mono(12, QFont::Bold));
    reading->addWidget(gameReading_, 0, Qt::AlignVCenter);
    reading->addWidget(gameRunState_, 0, Qt::AlignVCenter);
    reading->addStretch(1);
    card->addLayout(reading);

    auto* transport = row(8);
    // Each button asks the clock again when clicked: its label may lag a tick behind.
    gameRun_ = settingsMainButton("Start", QStringLiteral("gameClockRun"), [this] { clocks_.toggleGameClock(); });
    transport->addWidget(gameRun_);
    transport->addWidget(
        settingsButton("Reset", QStringLiteral("gameClockReset"), [this] { clocks_.resetGameClock(); }));
    transport->addStretch(1);
    card->addLayout(transport);

    // The nudges have a row of their own: beside Start and Reset they overflow the hub's narrowest frame.
    auto* nudges = row(8);
    // The seconds are copied into each callback, so it does not depend on the loop variable. The
    // buttons keep the order of the table.
    for (const Nudge& n : kNudges) {
        auto* b = settingsButton(n.label, QStringLiteral("nudge %1").arg(n.label),
                                [this, s = n.seconds] { clocks_.nudgeGameClock(s); });
        b->setMinimumWidth(52);
        nudges->addWidget(b);
    }
    nudges->addStretch(1);
    card->addLayout(nudges);

    auto* window = row(8);
    // Visibility is asked at the click, not taken from the label, so the button closes an open
    // window and opens a closed one even if its text is out of date.
    popOutButton_ = settingsMainButton("Pop Out Window…", QStringLiteral("gameClockPopOut"), [this] {
        if (popOut_.visible())
            popOut_.close();
        else
            popOut_.open();
    });
    window->addWidget(popOutButton_);
    window->addWidget(settingsNote("Separate window — drag to another display"), 1);
    card->addLayout(window);

    auto* duration = new QHBoxLayout;
    duration->setContentsMargins(0, 0, 0, 0);
    auto* durationLabel = new QLabel("Duration");
    durationLabel->setFont(QVFonts::system(13));
    duration->addWidget(durationLabel);
    // A duration has two fields but one stored value, so a change in either sends both. seconds_
    // is still null at this point; the callback captures the pane and reads the member only when
    // it runs.
    minutes_ = settingsNumberField(0, 180, " min", QStringLiteral("durationMinutes"),
                              [this](int m) { stepDuration(m, seconds_->value()); });
    seconds_ = settingsNumberField(0, 59, " sec", QStringLiteral("durationSeconds"),
                              [this](int s) { stepDuration(minutes_->value(), s); });
    duration->addWidget(minutes_);
    duration->addWidget(seconds_);
    duration->addStretch(1);
    card->addLayout(duration);
    card->addWidget(
        settingsNote("On a countdown, this time goes on stage immediately, including while the clock is running."));

    direction_ = new QComboBox;
    direction_->setObjectName(QStringLiteral("gameClockDirection"));
    direction_->addItems({"Count down", "Count up"});
    // activated comes only from the user's choice, so setting the index in refresh does not write
    // the direction back. Position 0 is down and 1 is up, as refresh expects.
    connect(direction_, &QComboBox::activated, this, [this](int i) {
        clocks_.setGameClockDirection(i == 0 ? GameClockDirection::countDown : GameClockDirection::countUp);
    });
    card->addLayout(settingsRow("Direction", direction_));

    display_ = new QComboBox;
    display_->setObjectName(QStringLiteral("gameClockDisplay"));
    display_->addItems({"mm:ss", "hh:mm:ss", "mm:ss.t"});
    connect(display_, &QComboBox::activated, this, [this](int i) {
        // The order must match the three texts added above and the positions chosen in refresh.
        // The clamp keeps the index inside the array.
        static constexpr GameClockDisplayStyle styles[] = {GameClockDisplayStyle::mmSs, GameClockDisplayStyle::hhMmSs,
                                                           GameClockDisplayStyle::tenths};
        clocks_.setGameClockStyle(styles[std::clamp(i, 0, 2)]);
    });
    card->addLayout(settingsRow("Display", display_));
}

// Joins the two fields into seconds: 12 min and 30 sec give 750. The factor 60.0 makes the sum a
// double, the type in which the length is stored.
void ClocksPane::stepDuration(int minutes, int seconds) { clocks_.setGameClockDuration(minutes * 60.0 + seconds); }

// The grid starts without buttons; the first refresh fills it through refreshPresets, because the
// presets depend on the show's sport.
void ClocksPane::buildPresetCard() {
    auto* card = column_->add(new SettingsCard("Period presets", QStringLiteral("One-click load for this sport.")));
    presets_ = new panes::AdaptiveButtonGrid(kPresetColumnWidth, kPresetGap);
    presets_->setObjectName(QStringLiteral("periodPresets"));
    card->addWidget(presets_);
}

// Rebuilds the buttons only when the sport's presets differ from those shown. Refresh runs on
// ticks, and replacing the buttons each time would delete one between the mouse press and its
// release, losing the click.
void ClocksPane::refreshPresets() {
    const auto presets = PeriodPreset::defaults(document_.showOptions().sportProfile);
    const auto& shown = presets_->buttons();
    // With both ends given, std::equal also compares the lengths, so a longer, shorter or still
    // empty row counts as different. The id and the label must both match, in the same order.
    const bool same = std::equal(presets.begin(), presets.end(), shown.begin(), shown.end(),
                                 [](const PeriodPreset& p, const QAbstractButton* b) {
                                     return b->property("presetId").toString().toStdString() == p.id &&
                                            b->text().toStdString() == p.label;
                                 });
    if (same) return;
    std::vector<QAbstractButton*> buttons;
    for (const PeriodPreset& p : presets) {
        const QString id = QString::fromStdString(p.id);
        // The callback keeps the id and not the preset, which belongs to a list local to this
        // call. The return leaves the loop at the first match; if the sport no longer offers that
        // id, the click does nothing.
        auto* b = settingsButton(QString::fromStdString(p.label), "preset " + id, [this, id] {
            // The preset the sport offers now, by its id.
            for (const PeriodPreset& now : PeriodPreset::defaults(document_.showOptions().sportProfile))
                if (QString::fromStdString(now.id) == id) return clocks_.applyPeriodPreset(now);
        });
        // The comparison at the top of this method reads this property; without it every refresh
        // would rebuild the row.
        b->setProperty("presetId", id);
        b->setFont(QVFonts::system(11));
        buttons.push_back(b);
    }
    // The grid deletes the previous buttons here and takes over the new ones.
    presets_->setButtons(std::move(buttons));
}

void ClocksPane::buildShotClockCard() {
    auto* card =
        column_->add(new SettingsCard("Shot clock", QStringLiteral("Basketball / play-clock style second timer.")));
    shotEnabled_ = card->add(settingsToggle("Enable shot clock", QStringLiteral("shotClockEnabled"),
                                            [this](bool on) { clocks_.setShotClockEnabled(on); }));
    shotReading_ = card->add(new QLabel);
    shotReading_->setObjectName(QStringLiteral("shotClockReading"));
    shotReading_->setFont(QVFonts::mono(32, QFont::Bold));
    // Set once, as refresh changes only this reading's text; the game clock's reading also changes
    // colour.
    setColor(shotReading_, toQColor(QVColor::timerElapsed));

    auto* buttons = row(8);
    // Start or pause is decided from the clock's state at the click, so an outdated label cannot
    // reverse the action.
    shotRun_ = settingsMainButton("Start", QStringLiteral("shotClockRun"), [this] {
        if (clocks_.shotClock().running())
            clocks_.pauseShotClock();
        else
            clocks_.startShotClock();
    });
    buttons->addWidget(shotRun_);
    buttons->addWidget(settingsButton("Full reset", QStringLiteral("shotClockFullReset"),
                                     [this] { clocks_.resetShotClock(Clocks::ShotClockResetMode::fullReset); }));
    buttons->addWidget(settingsButton("O-reb", QStringLiteral("shotClockRebound"),
                                     [this] { clocks_.resetShotClock(Clocks::ShotClockResetMode::offensiveRebound); }));
    buttons->addStretch(1);
    card->addLayout(buttons);

    shotFull_ = secondsField(QStringLiteral("shotClockFull"));
    // editingFinished comes on Return and when the field loses focus, so commitSeconds also runs
    // when nothing was edited and has to cope with an unchanged text.
    connect(shotFull_, &QLineEdit::editingFinished, this, [this] { commitSeconds(shotFull_, true); });
    card->addLayout(settingsRow("Full (s)", shotFull_));
    shotRebound_ = secondsField(QStringLiteral("shotClockRebound"));
    connect(shotRebound_, &QLineEdit::editingFinished, this, [this] { commitSeconds(shotRebound_, false); });
    card->addLayout(settingsRow("O-reb (s)", shotRebound_));
}

// Takes over a typed length or puts the stored one back. Every path ends by rewriting the field,
// so it shows a valid number in the locale's form, and signals are blocked meanwhile so that
// rewriting sets off no further handling.
void ClocksPane::commitSeconds(QLineEdit* field, bool fullLength) {
    // The pointer to member selects the option once, so both lengths share the same parsing, limit
    // and comparison.
    double ShowOptions::*option =
        fullLength ? &ShowOptions::shotClockDurationSec : &ShowOptions::shotClockOffensiveReboundSec;
    bool ok = false;
    const double typed = QLocale().toDouble(field->text().trimmed(), &ok);
    // An empty or unreadable text fails the parse. The finite check is separate because Qt's
    // parser also accepts words such as "inf" and "nan" as numbers.
    if (!ok || !std::isfinite(typed)) {
        const QSignalBlocker quiet(field);
        field->setText(secondsText(document_.showOptions().*option));
        return;
    }
    // One second is the shortest length: 0, -5 and 0.4 all become 1.
    const double seconds = std::max(typed, 1.0);
    // An unchanged length is not sent to the clock, so leaving the field has no effect on it. The
    // text is still tidied: "24.0" over a stored 24 becomes "24".
    if (document_.showOptions().*option == seconds) {
        const QSignalBlocker quiet(field);
        field->setText(secondsText(seconds));
        return;
    }
    clocks_.setShotClockLength(fullLength ? Clocks::ShotClockLength::full : Clocks::ShotClockLength::offensiveRebound,
                               seconds);
    // The limit may have changed the number, so the field must show what was sent: after typing
    // 0.5 it reads 1.
    const QSignalBlocker quiet(field);
    field->setText(secondsText(seconds));
}

void ClocksPane::buildOutputCards() {
    auto* where = column_->add(new SettingsCard("Show where"));
    // These two switches write through Clocks, but their state is kept in the view chrome, where
    // refresh reads it; that is why the pane listens to viewChromeChanged as well as to the show's
    // options.
    heroGame_ = where->add(settingsToggle("Stage Hero — game clock", QStringLiteral("heroGameClock"),
                                         [this](bool on) { clocks_.setHeroGameClockVisible(on); }));
    heroShot_ = where->add(settingsToggle("Stage Hero — shot clock", QStringLiteral("heroShotClock"),
                                         [this](bool on) { clocks_.setHeroShotClockVisible(on); }));
    dsm_ = where->add(settingsToggle("DSM", QStringLiteral("dsmGameClock"), [this](bool on) {
        // Two names for one choice: they never disagree after a change here.
        clocks_.setClockOnSurface(Clocks::ClockSurface::dsm, on);
    }));
    scoreboard_ = where->add(settingsToggle("Scoreboard", QStringLiteral("scoreboardGameClock"), [this](bool on) {
        clocks_.setClockOnSurface(Clocks::ClockSurface::scoreboard, on);
    }));
    // Makes a toggle for one ClockBehavior. `which` is copied into the callback, as the parameter
    // no longer exists when the toggle is used.
    const auto optionToggle = [this](const char* text, const QString& name, Clocks::ClockBehavior which) {
        return settingsToggle(text, name, [this, which](bool on) { clocks_.setClockBehavior(which, on); });
    };

    auto* behavior = column_->add(new SettingsCard("Behavior"));
    hornGame_ = behavior->add(
        optionToggle("Horn on game clock zero", QStringLiteral("gameClockHorn"), Clocks::ClockBehavior::gameClockHorn));
    flash_ = behavior->add(
        optionToggle("Flash hero on zero", QStringLiteral("gameClockFlash"), Clocks::ClockBehavior::gameClockFlash));
    hornShot_ = behavior->add(
        optionToggle("Horn on shot clock zero", QStringLiteral("shotClockHorn"), Clocks::ClockBehavior::shotClockHorn));
    autoStart_ = behavior->add(optionToggle("Auto-start game clock on Stack GO", QStringLiteral("gameClockAutoStart"),
                                            Clocks::ClockBehavior::gameClockAutoStart));
    pauseShot_ = behavior->add(optionToggle("Pause shot with game clock", QStringLiteral("shotClockPauseWithGame"),
                                            Clocks::ClockBehavior::shotClockPausesWithGame));
}

// Brings every control in line with the stored options and the live clocks; it changes neither. It
// runs on each tick as well as on option changes, so anything added here should be cheap when its
// value is unchanged.
void ClocksPane::refresh() {
    const ShowOptions& o = document_.showOptions();
    const GameClockState& game = clocks_.gameClock();
    const ShotClockState& shot = clocks_.shotClock();

    setQuietly(gameEnabled_, o.gameClockEnabled);
    showText(gameReading_, QString::fromStdString(clocks_.gameClockDisplay()));
    // While the zero flash is on, the reading takes the stop colour, and it returns to its normal
    // one with the clockZeroFlashChanged redraw.
    setColor(gameReading_, toQColor(clocks_.clockZeroFlash() ? QVColor::btnStop : QVColor::nowPlaying));
    showText(gameRunState_, game.running() ? "RUN" : "HOLD");
    setColor(gameRunState_, toQColor(game.running() ? QVColor::btnPlay : QVColor::muted));
    showText(gameRun_, game.running() ? "Pause" : "Start");
    // The button can be used only while the game clock is enabled; the pop-out button below
    // follows the same rule.
    gameRun_->setEnabled(o.gameClockEnabled);
    showText(popOutButton_, popOut_.visible() ? "Close Pop-Out" : "Pop Out Window…");
    popOutButton_->setEnabled(o.gameClockEnabled);

    // Whole seconds of the stored length; a fraction is dropped until the next step writes one.
    const auto whole = std::int64_t(std::max(0.0, std::floor(o.gameClockDurationSec)));
    // A length of 750.9 gives 750 whole seconds, shown as 12 min and 30 sec. Minutes stop at 180,
    // the top of the field: 11000 seconds would be 183 min 20 sec and shows as 180 and 20. The
    // limit is applied in 64 bits, before the conversion to int.
    setQuietly(minutes_, int(std::min<std::int64_t>(whole / 60, 180)));
    setQuietly(seconds_, int(whole % 60));
    setQuietly(direction_, o.gameClockDirection == GameClockDirection::countDown ? 0 : 1);
    // Positions follow the display list: mm:ss is 0, hh:mm:ss is 1, and any other style shows as
    // tenths.
    setQuietly(display_, o.gameClockStyle == GameClockDisplayStyle::mmSs     ? 0
                         : o.gameClockStyle == GameClockDisplayStyle::hhMmSs ? 1
                                                                             : 2);
    // Called on every pass because a change of sport arrives as an ordinary change of the show's
    // options.
    refreshPresets();

    setQuietly(shotEnabled_, o.shotClockEnabled);
    // The shot clock is always shown with tenths; the display style chosen above applies to the
    // game clock.
    showText(shotReading_, QString::fromStdString(shot.formatTenths()));
    showText(shotRun_, shot.running() ? "Pause" : "Start");
    shotRun_->setEnabled(o.shotClockEnabled);
    setQuietly(shotFull_, secondsText(o.shotClockDurationSec));
    setQuietly(shotRebound_, secondsText(o.shotClockOffensiveReboundSec));

    setQuietly(heroGame_, view_.viewChrome().showHeroGameClock);
    setQuietly(heroShot_, view_.viewChrome().showHeroShotClock);
    setQuietly(dsm_, o.dsmShowGameClock);
    setQuietly(scoreboard_, o.gameClockShowOnScoreboard);
    setQuietly(hornGame_, o.gameClockHornOnZero);
    setQuietly(flash_, o.gameClockFlashOnZero);
    setQuietly(hornShot_, o.shotClockHornOnZero);
    setQuietly(autoStart_, o.gameClockAutoStartOnStackGo);
    setQuietly(pauseShot_, o.shotClockPauseWithGameClock);
}

} // namespace qv
