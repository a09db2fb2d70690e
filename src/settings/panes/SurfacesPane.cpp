/*
 * Drives what the stage surfaces show: the downstage monitor, its layout and countdown colours,
 * and the scoreboard. Four card builders create the controls, whose handlers send show options to
 * the clocks and window actions to the stage outputs. Option changes, stage refreshes and window
 * changes lead back to refresh, which redraws the controls from the document and the outputs.
 * Names and free text are stored as they are typed, while seconds and scores wait for the end of
 * the edit, because they must be parsed first. After such a commit the field is rewritten from the
 * document, so refused input gives way to the stored value.
 */
#include "settings/panes/SurfacesPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/stage/DsmLayout.h"
#include "model/ShowOptions.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsHub.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/StageOutputs.h"
#include "shell/widgets/SettingsCard.h"
#include "stage/editor/LayoutCardRecipes.h"
#include "store/clocks/Clocks.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

// Upper bound in seconds, one hour, for a countdown colour threshold shown in a field.
constexpr double kStageThresholdMax = 3600;
// The order matches the segments of the clock size choice. The handler uses the segment index to
// pick from this array, and refresh searches it to get the index back.
constexpr DsmClockScale kStageClockScales[] = {DsmClockScale::medium, DsmClockScale::large, DsmClockScale::fill};

// A row without margins, to be nested in a card. It has no parent until the card takes it.
QHBoxLayout* stageRow(int spacing) {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

QLineEdit* stageTextField(const QString& placeholder, const QString& name) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFont(QVFonts::system(13));
    return field;
}

// Fixed in width so that the fields stay aligned in their rows, and right-aligned as they hold
// numbers.
QLineEdit* stageNumberField(const QString& placeholder, const QString& name, int width) {
    QLineEdit* field = stageTextField(placeholder, name);
    field->setFixedWidth(width);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QLabel* stageHeading(const QString& text) {
    QLabel* label = settingsLabel(text, nullptr, true);
    label->setFont(QVFonts::system(11, QFont::DemiBold));
    return label;
}

QString stageSecondsText(double seconds) {
    // No thousands separator in a 56 px field ("3600", not "3,600").
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form that reads back as the same number, without an exponent: 10.0 gives "10"
    // and 7.5 gives "7.5" under an English locale.
    return locale.toString(seconds, 'f', QLocale::FloatingPointShortest);
}

/// A stored threshold as the cards would store it: within 0…3600 s, not-a-number as 0.
QString stageThresholdText(double seconds) {
    // Gives "0" for -5 and "3600" for 5000. The finite check has to come before the clamp, because
    // comparisons with not-a-number are false and std::clamp would hand it back. An infinite value
    // shows as 0 too.
    return stageSecondsText(std::isfinite(seconds) ? std::clamp(seconds, 0.0, kStageThresholdMax) : 0.0);
}

/// A typed number in the operator's locale; nothing for text that is no finite number.
std::optional<double> stageParsedSeconds(const QString& text) {
    bool ok = false;
    // Surrounding blanks are ignored, and the decimal sign is the locale's own, matching the texts
    // made by stageSecondsText.
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

/// Redraws a field even while it has the focus: after a commit the stored value is what shows.
void showCommittedText(QLineEdit* field, const QString& text) {
    // An equal text is left alone because setText would move the cursor to the end and drop the
    // selection.
    if (field->text() == text) return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

/// The stored opacity on the slider's scale, within its range (a stored NaN shows at the left end).
int stageOverlayPosition(double opacity) {
    // Infinity ends up here as well. The test comes first because lround has no defined result for
    // such values.
    if (!std::isfinite(opacity)) return SurfacesPane::kOverlayMin;
    // The slider counts in thousandths, so an opacity of 0.65 sits at 650. A stored value outside
    // the slider's range shows at the nearer end.
    return std::clamp(int(std::lround(opacity * 1000)), SurfacesPane::kOverlayMin, SurfacesPane::kOverlayMax);
}

} // namespace

SurfacesPane::SurfacesPane(ShowDocument& document, Clocks& clocks, StorePrompter& prompter, StageOutputs& outputs,
                           QWidget* parent)
    : QWidget(parent), document_(document), clocks_(clocks), prompter_(prompter), outputs_(outputs) {
    column_ = settingsColumn(this, QStringLiteral("surfacesPane"));
    // The order of these calls is the order of the cards on the page. They must run before the
    // refresh at the end, which writes to controls from three of them, starting with the first
    // card.
    buildDsmCard();
    buildLayoutCard();
    buildVideoCard();
    buildScoreboardCard();

    // One redraw serves the three sources. It reads everything again, so it does not matter which
    // of them fired or whether several fire for one action.
    const auto redraw = [this] { refresh(); };
    connect(&document_, &ShowDocument::showOptionsChanged, this, redraw);
    // Pushing and closing announce themselves as a stage refresh; a title-bar close only as a window change.
    connect(&clocks_, &Clocks::surfacesRefreshRequested, this, redraw);
    outputs_.observeWindows(this, redraw);
    refresh();
}

// The three member pointers let one function serve both the monitor and the scoreboard. The label
// given here is just the starting text; refresh replaces it to match the window's state.
QPushButton* SurfacesPane::pushButton(const QString& label, const QString& name, bool (StageOutputs::*visible)() const,
                                      void (StageOutputs::*open)(), void (StageOutputs::*close)()) {
    // The label may lag the window (a title-bar close): the click asks the window again.
    return settingsMainButton(label, name, [this, visible, open, close] {
        // Chosen into a local first: GCC 12's -fsanitize=vptr reports a call through a member pointer
        // chosen in the same expression as one on a null object.
        StageOutputs& outputs = outputs_;
        // A visible window gets the close action, a hidden one the open action, decided at the
        // moment of the click.
        const auto act = (outputs.*visible)() ? close : open;
        (outputs.*act)();
    });
}

void SurfacesPane::buildDsmCard() {
    auto* card = column_->add(new SettingsCard(
        "Downstage monitor (DSM)", QStringLiteral("Confidence chrome + real video push on a stage display.")));
    auto* push = stageRow(10);
    dsmPush_ = pushButton("Push DSM", QStringLiteral("dsmPush"), &StageOutputs::dsmVisible, &StageOutputs::openDsm,
                          &StageOutputs::closeDsm);
    push->addWidget(dsmPush_, 0, Qt::AlignVCenter);
    push->addWidget(settingsButton("Edit DSM…", QStringLiteral("dsmEdit"), [this] { outputs_.openDsmEditor(); }), 0,
                    Qt::AlignVCenter);
    push->addWidget(settingsButton("Identify", QStringLiteral("dsmIdentify"),
                                   [this] {
                                       // The screen index is read at the click, so the button
                                       // identifies the screen that is stored at that time.
                                       const std::int64_t index = document_.showOptions().dsmScreenIndex;
                                       // The stored index has 64 bits and the call takes an int,
                                       // so it is bounded before the conversion: -1 becomes 0, and
                                       // 5000000000 becomes the largest int rather than a wrapped
                                       // number.
                                       outputs_.identifyDisplay(
                                           int(std::clamp<std::int64_t>(index, 0, std::numeric_limits<int>::max())));
                                   }),
                    0, Qt::AlignVCenter);
    // Takes effect on the next push; an open window keeps its level.
    dsmOnTop_ = settingsToggle("Always on top", QStringLiteral("dsmAlwaysOnTop"),
                               [this](bool on) { clocks_.setStageSwitch(Clocks::StageSwitch::dsmAlwaysOnTop, on); });
    push->addWidget(dsmOnTop_, 0, Qt::AlignVCenter);
    push->addStretch(1);
    card->addLayout(push);
    card->addWidget(
        settingsNote("Edit DSM is the live desk. These settings are what the stage remembers with the show."));

    dsmTitle_ = card->add(stageTextField("Title", QStringLiteral("dsmTitle")));
    dsmTitle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The textEdited signal fires for each change made by the operator and not for setText, so the
    // title is stored while it is typed and a redraw does not store it again.
    connect(dsmTitle_, &QLineEdit::textEdited, this,
            [this](const QString& t) { clocks_.setStageText(Clocks::StageText::dsmTitle, t.toStdString()); });
    dsmText_ = card->add(stageTextField("Custom text", QStringLiteral("dsmCustomText")));
    dsmText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(dsmText_, &QLineEdit::textEdited, this,
            [this](const QString& t) { clocks_.setStageText(Clocks::StageText::dsmCustomText, t.toStdString()); });

    // The list starts empty; refreshDisplays fills it from the number of screens.
    display_ = new QComboBox;
    display_->setObjectName(QStringLiteral("dsmDisplay"));
    display_->setMaximumWidth(180);
    display_->setMinimumWidth(140);
    // The window is not moved: a push centres it on the main window's screen.
    connect(display_, &QComboBox::activated, this, [this](int i) { clocks_.setDsmScreen(i); });
    card->addLayout(settingsRow("Display", display_));
}

void SurfacesPane::buildLayoutCard() {
    auto* card = column_->add(new SettingsCard(
        "Stage layout",
        QStringLiteral("What talent sees. Timer and Fill screen are one countdown for the whole stage.")));

    layout_ = new QComboBox;
    layout_->setObjectName(QStringLiteral("dsmLayout"));
    for (DsmLayout layout : layoutcard::kLayouts)
        layout_->addItem(layoutcard::layoutLabel(layout));
    // Picking a layout applies its whole built-in recipe, not just a name. The other controls are
    // not set from here; they pick up what the recipe changed when refresh runs. The index is
    // checked before it is used on kLayouts, whose order is also the order of the entries.
    connect(layout_, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || i >= int(layoutcard::kLayouts.size())) return;
        clocks_.applyDsmLayoutRecipe(layoutcard::builtInRecipe(layoutcard::kLayouts[std::size_t(i)]));
    });
    card->addLayout(settingsRow("Layout", layout_));

    clockScale_ = card->add(
        new SettingsChoice("Clock size", {"Medium", "Large", "Fill screen"}, SettingsChoice::Style::segmented));
    clockScale_->setObjectName(QStringLiteral("dsmClockScale"));
    // The three segment labels stand in the order of kStageClockScales; reordering one without the
    // other would store the wrong size.
    connect(clockScale_, &SettingsChoice::chosen, this, [this](int i) {
        if (i < 0 || i >= int(std::size(kStageClockScales))) return;
        clocks_.setStageClockScale(kStageClockScales[i]);
    });

    card->addWidget(stageHeading("On stage"));
    // Two small factories are needed because the switches belong to two enums. Those made here are
    // shown by refresh from fields of ShowOptions itself.
    const auto optionToggle = [this](const char* text, const QString& name, Clocks::StageSwitch which) {
        return settingsToggle(text, name, [this, which](bool on) { clocks_.setStageSwitch(which, on); });
    };
    // The switches made here are shown from the optional dsmExtras block, which a show may lack.
    const auto extrasToggle = [this](const char* text, const QString& name, Clocks::StageExtraSwitch which) {
        return settingsToggle(text, name, [this, which](bool on) { clocks_.setStageExtraSwitch(which, on); });
    };
    standby_ =
        card->add(optionToggle("Cue title", QStringLiteral("dsmStandbyTitle"), Clocks::StageSwitch::dsmStandbyTitle));
    next_ = card->add(extrasToggle("Next cue", QStringLiteral("dsmNextCue"), Clocks::StageExtraSwitch::nextCue));
    notes_ = card->add(optionToggle("Notes", QStringLiteral("dsmNotes"), Clocks::StageSwitch::dsmNotes));
    customLine_ = card->add(
        optionToggle("Custom text line", QStringLiteral("dsmCustomLine"), Clocks::StageSwitch::dsmCustomText));
    gameClock_ = card->add(settingsToggle("Game clock", QStringLiteral("dsmGameClock"), [this](bool on) {
        clocks_.setStageSwitch(Clocks::StageSwitch::dsmGameClock, on);
    }));
    shotClock_ =
        card->add(optionToggle("Shot clock", QStringLiteral("dsmShotClock"), Clocks::StageSwitch::dsmShotClock));
    timeOfDay_ =
        card->add(extrasToggle("Time of day", QStringLiteral("dsmTimeOfDay"), Clocks::StageExtraSwitch::timeOfDay));
    progress_ =
        card->add(extrasToggle("Progress bar", QStringLiteral("dsmProgress"), Clocks::StageExtraSwitch::progress));

    card->addWidget(stageHeading("Countdown color"));
    auto* thresholds = stageRow(8);
    // A new label is made on each call because a widget can have just one place in a layout and
    // the row needs the unit twice.
    const auto unitText = [](const char* text) {
        QLabel* label = settingsLabel(text);
        label->setFont(QVFonts::system(12));
        return label;
    };
    // The first argument picks the colour, true for yellow and false for red. The switch passes no
    // seconds, so a click sends nothing but the on or off state.
    yellowOn_ = settingsToggle("Yellow", QStringLiteral("dsmYellowOn"),
                               [this](bool on) { clocks_.setCountdownWarning(true, on, std::nullopt); });
    yellowSec_ = stageNumberField("sec", QStringLiteral("dsmYellowSec"), 56);
    // The seconds are read at the end of the edit; parsing each keystroke would act on the "1" of
    // "120".
    connect(yellowSec_, &QLineEdit::editingFinished, this, [this] { commitThreshold(true); });
    redOn_ = settingsToggle("Red", QStringLiteral("dsmRedOn"),
                            [this](bool on) { clocks_.setCountdownWarning(false, on, std::nullopt); });
    redSec_ = stageNumberField("sec", QStringLiteral("dsmRedSec"), 56);
    connect(redSec_, &QLineEdit::editingFinished, this, [this] { commitThreshold(false); });
    for (QCheckBox* box : {yellowOn_, redOn_})
        box->setFont(QVFonts::system(12));
    // The element type is spelled out because check boxes, fields and labels have different
    // pointer types, from which a common one cannot be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{yellowOn_, yellowSec_, unitText("sec"), redOn_, redSec_, unitText("sec")})
        thresholds->addWidget(w, 0, Qt::AlignVCenter);
    thresholds->addStretch(1);
    card->addLayout(thresholds);

    overlay_ = new QSlider(Qt::Horizontal);
    overlay_->setObjectName(QStringLiteral("dsmOverlay"));
    overlay_->setRange(kOverlayMin, kOverlayMax);
    // In thousandths of opacity, an arrow key moves by 0.01 and a page step by 0.05.
    overlay_->setSingleStep(10);
    overlay_->setPageStep(50);
    overlay_->setMinimumWidth(200);
    // This signal is raised by drags, keys and the wheel, but by setValue too, so refresh has to
    // block it when it places the slider.
    connect(overlay_, &QSlider::valueChanged, this, [this](int v) {
        // Dividing by 1000.0 keeps the fraction: 650 gives 0.65, where an integer division would
        // give 0. The clamp holds the stored opacity between 0.15 and 1.0 whatever the slider's
        // range is.
        const double opacity = std::clamp(v / 1000.0, 0.15, 1.0);
        clocks_.setDsmOverlayOpacity(opacity);
    });
    card->addLayout(settingsRow("Video overlay", overlay_));

    auto* idle = stageRow(8);
    auto* choose = settingsButton("Idle image…", QStringLiteral("dsmIdleImage"), [this] { chooseIdleImage(); });
    choose->setFont(QVFonts::system(11));
    idle->addWidget(choose, 0, Qt::AlignVCenter);
    // Starts empty. The name and the Clear button are shown by refresh when a path is stored.
    idleName_ = settingsLabel({}, nullptr, true);
    idleName_->setObjectName(QStringLiteral("dsmIdleImageName"));
    idleName_->setFont(QVFonts::system(11));
    idle->addWidget(idleName_, 0, Qt::AlignVCenter);
    // An empty path stands for no image, which is also how refresh reads it.
    idleClear_ = settingsButton("Clear", QStringLiteral("dsmIdleImageClear"), [this] { clocks_.setDsmIdleImage({}); });
    idleClear_->setFont(QVFonts::system(11));
    idle->addWidget(idleClear_, 0, Qt::AlignVCenter);
    idle->addStretch(1);
    card->addLayout(idle);
    card->addWidget(settingsNote("Idle image shows behind the stage when no video is playing."));
}

// Ends an edit of one of the two seconds fields: parse, store if it is a number, then show what
// the document holds. For "abc" nothing is stored and the earlier seconds return. The displayed
// number stays within the 0 to 3600 range.
void SurfacesPane::commitThreshold(bool yellow) {
    QLineEdit* field = yellow ? yellowSec_ : redSec_;
    const std::optional<double> typed = stageParsedSeconds(field->text());
    if (typed) {
        const double v = *typed;
        // Zero or less switches the colour off and keeps the seconds for when it comes back on.
        clocks_.setCountdownWarning(yellow, std::nullopt, v);
    }
    // Read after the store call, so that the field reflects its result. A show without the extras
    // block gets the defaults of DsmStageExtras.
    const DsmStageExtras extras = document_.showOptions().dsmExtras.value_or(DsmStageExtras{});
    // The field can still have the focus after Enter, so this uses the helper that writes
    // regardless of focus.
    showCommittedText(field, stageThresholdText(yellow ? extras.wrapYellowSec : extras.wrapRedSec));
}

// Asks for a picture file and stores its path with the show options; the picture itself is not
// opened here.
void SurfacesPane::chooseIdleImage() {
    StoreFilePanel panel;
    panel.title = "Idle image";
    // The file filter comes from the formats this Qt installation can read, so it grows and
    // shrinks with the installed image plugins.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        panel.extensions.push_back(format.toLower().toStdString());
    const auto picked = prompter_.openFile(panel);
    // A cancelled dialog keeps the current image. An empty path is turned away as well, because
    // storing it would clear the image.
    if (!picked || picked->empty()) return;
    const std::string path = picked->string();
    clocks_.setDsmIdleImage(path);
}

void SurfacesPane::buildVideoCard() {
    auto* card = column_->add(new SettingsCard(
        "Video",
        QStringLiteral("Displays, mute, and what a picture cue does live under Video. This page stays the stage.")));
    // The pane holds no pointer to the hub, so the click walks up the parent widgets until it
    // meets one. If the pane is placed somewhere without a hub above it, the click does nothing.
    card->addWidget(settingsButton("Open Video", QStringLiteral("openVideoPane"), [this] {
        // The hub's own choice of pane; nothing of the show changes.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* hub = qobject_cast<SettingsHub*>(w)) return hub->selectPane(SettingsPane::video);
    }));
}

void SurfacesPane::buildScoreboardCard() {
    auto* card = column_->add(new SettingsCard("Scoreboard", QStringLiteral("House LED / confidence timer surface.")));
    auto* push = stageRow(10);
    // The same open or close button as for the monitor, given the scoreboard's three functions.
    boardPush_ = pushButton("Push Scoreboard", QStringLiteral("scoreboardPush"), &StageOutputs::scoreboardVisible,
                            &StageOutputs::openScoreboard, &StageOutputs::closeScoreboard);
    push->addWidget(boardPush_, 0, Qt::AlignVCenter);
    boardOnTop_ = settingsToggle("Always on top", QStringLiteral("scoreboardAlwaysOnTop"), [this](bool on) {
        clocks_.setStageSwitch(Clocks::StageSwitch::scoreboardAlwaysOnTop, on);
    });
    push->addWidget(boardOnTop_, 0, Qt::AlignVCenter);
    push->addStretch(1);
    card->addLayout(push);

    // Builds one team's row and stores its two fields in the members for that side. The lambda
    // runs just below, but the handlers it connects live on, so they capture the side by value.
    const auto team = [this, card](bool home) {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 0, 0, 0);
        QLineEdit* name = stageTextField(home ? "Home" : "Away", home ? "scoreboardHomeName" : "scoreboardAwayName");
        // A team name is stored as it is typed, like the other texts.
        connect(name, &QLineEdit::textEdited, this, [this, home](const QString& t) {
            clocks_.setScoreboardText(home ? Clocks::ScoreboardText::homeName : Clocks::ScoreboardText::awayName,
                                      t.toStdString());
        });
        QLineEdit* score = stageNumberField("Score", home ? "scoreboardHomeScore" : "scoreboardAwayScore", 60);
        // The score waits for the end of the edit, so typing 21 does not put a 2 on the board
        // first.
        connect(score, &QLineEdit::editingFinished, this, [this, home] { commitScore(home); });
        r->addWidget(name, 1, Qt::AlignVCenter);
        r->addWidget(score, 0, Qt::AlignVCenter);
        card->addLayout(r);
        (home ? homeName_ : awayName_) = name;
        (home ? homeScore_ : awayScore_) = score;
    };
    team(true);
    team(false);

    // Makes a full-width text field that stores each edit under the given scoreboard text. It
    // returns the field so that refresh can reach it through a member.
    const auto lineField = [this, card](const char* placeholder, const QString& name, Clocks::ScoreboardText which) {
        QLineEdit* edit = card->add(stageTextField(placeholder, name));
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(edit, &QLineEdit::textEdited, this,
                [this, which](const QString& t) { clocks_.setScoreboardText(which, t.toStdString()); });
        return edit;
    };
    period_ = lineField("Period", QStringLiteral("scoreboardPeriod"), Clocks::ScoreboardText::period);
    boardText_ = lineField("Custom text", QStringLiteral("scoreboardCustomText"), Clocks::ScoreboardText::line);

    // The counterpart of optionToggle in the layout card, for the scoreboard's switches.
    const auto toggle = [this](const char* text, const QString& name, Clocks::StageSwitch which) {
        return settingsToggle(text, name, [this, which](bool on) { clocks_.setStageSwitch(which, on); });
    };
    boardGameClock_ = card->add(
        toggle("Show game clock", QStringLiteral("scoreboardShowGameClock"), Clocks::StageSwitch::scoreboardGameClock));
    boardPeriod_ =
        card->add(toggle("Show period", QStringLiteral("scoreboardShowPeriod"), Clocks::StageSwitch::scoreboardPeriod));
    boardHomeAway_ = card->add(
        toggle("Show home / away", QStringLiteral("scoreboardShowHomeAway"), Clocks::StageSwitch::scoreboardHomeAway));
    boardShotClock_ = card->add(
        toggle("Show shot clock", QStringLiteral("scoreboardShowShotClock"), Clocks::StageSwitch::scoreboardShotClock));
}

// Works like commitThreshold for a team's score: parse, store when valid, then show the stored
// number even if the field still has the focus.
void SurfacesPane::commitScore(bool home) {
    QLineEdit* field = home ? homeScore_ : awayScore_;
    bool ok = false;
    // Parsed by the locale's rules as a whole 64-bit number. "12.5" under an English locale, an
    // empty field, or a number too large for the type leaves ok false.
    const qlonglong typed = QLocale().toLongLong(field->text().trimmed(), &ok);
    // The member pointer selects the field to read back below, so that both teams share the same
    // code.
    std::int64_t ShowOptions::*score = home ? &ShowOptions::scoreboardHomeScore : &ShowOptions::scoreboardAwayScore;
    // Text that is no whole number leaves the score as it was.
    if (ok) clocks_.setScore(home ? Clocks::ScoreboardTeam::home : Clocks::ScoreboardTeam::away, typed);
    showCommittedText(field, QLocale().toString(qlonglong(document_.showOptions().*score)));
}

// Keeps the display list in step with the connected screens and selects the stored one without
// changing what is stored.
void SurfacesPane::refreshDisplays() {
    // At least one entry is kept, so "Main" is offered even if the screen count comes back as
    // zero.
    const int n = std::max(1, outputs_.screenCount());
    // The list is rebuilt just when the number of screens has changed, so an ordinary redraw
    // leaves the entries in place.
    if (display_->count() != n) {
        // Clearing and refilling moves the current index, which would otherwise raise change
        // signals in the middle of the rebuild.
        const QSignalBlocker quiet(display_);
        display_->clear();
        // Names count from one while indexes count from zero: index 1 reads "Display 2".
        for (int i = 0; i < n; ++i)
            display_->addItem(i == 0 ? QStringLiteral("Main") : QStringLiteral("Display %1").arg(i + 1));
    }
    // A stored index with no screen shows no entry and stays stored until the operator picks one.
    const std::int64_t index = document_.showOptions().dsmScreenIndex;
    // With two screens, a stored 1 selects "Display 2", while a stored 3 or -1 selects nothing and
    // brings up the placeholder text.
    const bool connected = index >= 0 && index < n;
    setQuietly(display_, connected ? int(index) : -1);
    display_->setPlaceholderText(connected ? QString() : QStringLiteral("Not connected"));
}

// Copies the document's options and the state of the windows into the controls. It runs after
// changes made elsewhere and after the pane's own, so writing a control here must not lead back to
// a store call.
void SurfacesPane::refresh() {
    const ShowOptions& o = document_.showOptions();
    // A show without the extras block is shown with that block's defaults; nothing is written to
    // the show for it.
    const DsmStageExtras extras = o.dsmExtras.value_or(DsmStageExtras{});

    showText(dsmPush_, outputs_.dsmButtonLabel());
    setQuietly(dsmOnTop_, o.dsmAlwaysOnTop);
    setQuietly(dsmTitle_, QString::fromStdString(o.dsmTitle));
    setQuietly(dsmText_, QString::fromStdString(o.dsmCustomText));
    refreshDisplays();

    // The stored template goes through dsmLayoutOrDefault first, so layoutIndex is given a layout
    // rather than the raw stored value.
    setQuietly(layout_, layoutcard::layoutIndex(dsmLayoutOrDefault(o.dsmTemplate)));
    const DsmClockScale scale = extras.clockScale.value_or(DsmClockScale::medium);
    // The distance from the start of the array is the segment index: medium 0, large 1, fill 2. A
    // show that stores no scale counts as medium.
    clockScale_->setCurrent(
        int(std::find(std::begin(kStageClockScales), std::end(kStageClockScales), scale) - kStageClockScales));
    setQuietly(standby_, o.dsmShowStandbyTitle);
    setQuietly(next_, extras.showNext);
    setQuietly(notes_, o.dsmShowNotes);
    setQuietly(customLine_, o.dsmShowCustomText);
    setQuietly(gameClock_, o.dsmShowGameClock);
    setQuietly(shotClock_, o.dsmShowShotClock);
    setQuietly(timeOfDay_, extras.showTimeOfDay);
    setQuietly(progress_, extras.showProgress);

    // A missing flag counts as on, for the switch here and for the enabled state of its field
    // below; the two must use the same fallback.
    setQuietly(yellowOn_, extras.wrapYellowOn.value_or(true));
    setQuietly(yellowSec_, stageThresholdText(extras.wrapYellowSec));
    // The seconds stay readable while the colour is off, but they cannot be edited.
    yellowSec_->setEnabled(extras.wrapYellowOn.value_or(true));
    setQuietly(redOn_, extras.wrapRedOn.value_or(true));
    setQuietly(redSec_, stageThresholdText(extras.wrapRedSec));
    redSec_->setEnabled(extras.wrapRedOn.value_or(true));
    {
        // Without the blocker, placing the slider would write back the rounded opacity: a stored
        // 0.6504 sits at 650 and would return as 0.65.
        const QSignalBlocker quiet(overlay_);
        overlay_->setValue(stageOverlayPosition(o.dsmOverlayOpacity));
    }
    const bool hasIdle = !o.dsmIdleImagePath.empty();
    // Just the file name is shown, without its folder. With no image the text is emptied, and the
    // label and the Clear button are hidden.
    showText(idleName_, hasIdle ? QFileInfo(QString::fromStdString(o.dsmIdleImagePath)).fileName() : QString());
    idleName_->setVisible(hasIdle);
    idleClear_->setVisible(hasIdle);

    // The label for the scoreboard is chosen here from the window's state, whereas the one for the
    // monitor comes ready-made from the outputs.
    showText(boardPush_, outputs_.scoreboardVisible() ? "Close Scoreboard" : "Push Scoreboard");
    setQuietly(boardOnTop_, o.scoreboardAlwaysOnTop);
    setQuietly(homeName_, QString::fromStdString(o.scoreboardHomeName));
    // Formatted with the locale that commitScore parses with, so an untouched score can be
    // committed again as the same number.
    setQuietly(homeScore_, QLocale().toString(qlonglong(o.scoreboardHomeScore)));
    setQuietly(awayName_, QString::fromStdString(o.scoreboardAwayName));
    setQuietly(awayScore_, QLocale().toString(qlonglong(o.scoreboardAwayScore)));
    setQuietly(period_, QString::fromStdString(o.scoreboardPeriodLabel));
    setQuietly(boardText_, QString::fromStdString(o.scoreboardCustomText));
    setQuietly(boardGameClock_, o.scoreboardShowGameClock);
    setQuietly(boardPeriod_, o.scoreboardShowPeriod);
    setQuietly(boardHomeAway_, o.scoreboardShowHomeAway);
    setQuietly(boardShotClock_, o.scoreboardShowShotClock);
}

} // namespace qv
