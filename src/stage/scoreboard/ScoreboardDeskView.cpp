/*
 * Lays out a fixed-size panel of fields, score steppers and buttons and ties it to the show's
 * clocks and options. User input goes out through Clocks setters and StageOutputs calls; nothing
 * typed or clicked is stored here. What is displayed comes back by one path, refresh(), which runs
 * at the end of construction, on the two store signals, after a push click and when the desk is
 * shown. The helpers it uses write to a widget only when the text differs, so frequent clock ticks
 * cost little.
 */
#include "stage/scoreboard/ScoreboardDeskView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/top/StageOutputs.h"
#include "stage/scoreboard/ScoreboardLook.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

using themed::qs;
using Side = Clocks::ScoreboardTeam;

const QColor kDeskBg{16, 20, 28};
const QColor kCardFill{24, 30, 42};
// The desk's home card uses this instead of scoreboard::home(), which is {61, 127, 224}, so
// changing the board's home accent leaves the desk alone. The away card does take
// scoreboard::away().
const QColor kDeskHome{61, 139, 255};
// The width a card gives its score: half the desk, less the gaps and the card's insets.
constexpr double kScoreWidth = (624 - 2 * 16 - 10) / 2.0 - 2 * 12;

/// A desk button: filled in `tint` when prominent, else outlined on the raised panel colour.
QVButton* deskButton(const QString& text, double size, const QColor& tint, bool prominent, QWidget* parent) {
    auto* b = new QVButton(text, parent);
    b->setLabelFont(QVFonts::system(size, QFont::DemiBold));
    // Size picks the padding too: the push button at 13 gets the roomy margins, the clock and
    // score buttons at 11 the tight ones.
    b->setPadding(size > 12 ? QMargins(14, 5, 14, 5) : QMargins(10, 3, 10, 3));
    b->setPressScale(0.96);
    b->setCursor(Qt::PointingHandCursor);
    QVButton::Look look;
    look.foreground = prominent ? QColor(Qt::white) : QVChrome::text;
    look.background = prominent ? tint : QVChrome::elevated;
    look.border = prominent ? tint : QVChrome::border;
    b->setLook(look);
    return b;
}

QLineEdit* deskField(const QString& placeholder, const QFont& font, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setPlaceholderText(placeholder);
    f->setFont(font);
    return f;
}

/// Shows the store's text unless the operator is typing in the field.
void showStored(QLineEdit* field, const std::string& text) {
    const QString t = qs(text);
    // setText() moves the cursor to the end, so writing into a focused field would disturb typing,
    // since each keystroke can come back here through the store's signals. A change made elsewhere
    // therefore reaches a focused field only at a refresh after it has lost focus.
    if (!field->hasFocus() && field->text() != t) field->setText(t);
}

void showLabel(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

/// A score of many digits shrinks to stay inside its card.
void showScore(QLabel* label, std::int64_t score) {
    const QString text = QString::number(score);
    if (label->text() == text) return;
    // Fitting starts again from the full 55 point font, not from the label's current one, so a
    // score that loses digits grows back. The width works out as (624 - 32 - 10) / 2 - 24 = 267.
    label->setFont(QVFonts::fitted(QVFonts::mono(55, QFont::Bold), text, kScoreWidth, 0.3));
    label->setText(text);
}

/// The card behind a team: a rounded panel outlined in the team's accent.
class TeamCardFrame final : public QWidget {
public:
    TeamCardFrame(const QColor& accent, QWidget* parent) : QWidget(parent), accent_(accent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel of inset centres the 1 pixel outline on pixel centres; on the bare
        // rectangle half of the stroke would fall outside the widget and be cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, kCardFill);
        p.setPen(QPen(withAlpha(accent_, 0.45), 1));
        p.drawPath(path);
    }

private:
    QColor accent_;
};

} // namespace

ScoreboardDeskView::ScoreboardDeskView(Clocks& clocks, ShowDocument& document, StageOutputs* outputs, QWidget* parent)
    : QWidget(parent), clocks_(clocks), document_(document), outputs_(outputs) {
    // kScoreWidth is computed from this 624, from the 16 margins and from the 10 between the
    // cards; change them together or long scores will no longer fit their card.
    setFixedSize(624, 416);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(14);

    // Header: what this desk drives, and the push button.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ShellStyle::label("SCOREBOARD", QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 1.4),
                                        scoreboard::grey(), this));
    titles->addWidget(
        ShellStyle::label("House display. Sound cues keep playing.", QVFonts::system(11), scoreboard::grey(), this));
    header->addLayout(titles);
    header->addStretch(1);
    header->addSpacing(8);
    push_ = deskButton("Push display", 13, toQColor(QVColor::accent), true, this);
    push_->setEnabled(outputs_ != nullptr);
    // Decided when clicked, from the window as it is then.
    connect(push_, &QVButton::clicked, this, [this] {
        if (!outputs_) return;
        outputs_->scoreboardVisible() ? outputs_->closeScoreboard() : outputs_->openScoreboard();
        // Relabels the button straight after the call, from the window's new visibility.
        refresh();
    });
    header->addWidget(push_);
    root->addLayout(header);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    // teamCard() fills in the Team passed to it, so both calls have to come before the first
    // refresh(), which uses those pointers.
    cards->addWidget(teamCard(home_, "HOME", kDeskHome, true), 1, Qt::AlignTop);
    cards->addWidget(teamCard(away_, "AWAY", scoreboard::away(), false), 1, Qt::AlignTop);
    root->addLayout(cards);

    // Period and the game clock.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    auto* periodColumn = new QVBoxLayout;
    periodColumn->setSpacing(4);
    periodColumn->addWidget(
        ShellStyle::label("PERIOD", QVFonts::tracked(QVFonts::mono(10, QFont::Bold), 1), scoreboard::grey(), this));
    period_ = deskField("1", QVFonts::system(15, QFont::DemiBold), this);
    period_->setFixedWidth(78);
    // textEdited fires for the user's typing but not for setText(), so a refresh() that fills the
    // field does not write back into the store.
    connect(period_, &QLineEdit::textEdited, this,
            [this](const QString& t) { clocks_.setScoreboardText(Clocks::ScoreboardText::period, t.toStdString()); });
    periodColumn->addWidget(period_);
    middle->addLayout(periodColumn);
    middle->addStretch(1);
    middle->addSpacing(8);
    auto* clockColumn = new QVBoxLayout;
    clockColumn->setSpacing(4);
    // The dash is a placeholder; refresh() at the end of the constructor replaces it with the game
    // clock's reading.
    clock_ = ShellStyle::label("—", QVFonts::mono(29, QFont::Bold), scoreboard::amber(), this);
    clockColumn->addWidget(clock_, 0, Qt::AlignRight);
    clockButton_ = deskButton("Start clock", 11, QVChrome::elevated, false, this);
    // The click changes only the clock. The button's own wording follows in refresh(), which reads
    // running() instead of tracking clicks.
    connect(clockButton_, &QVButton::clicked, &clocks_, &Clocks::toggleGameClockSwitchingOn);
    clockColumn->addWidget(clockButton_, 0, Qt::AlignRight);
    middle->addLayout(clockColumn);
    root->addLayout(middle);

    // The line under the board.
    auto* lineColumn = new QVBoxLayout;
    lineColumn->setSpacing(4);
    lineColumn->addWidget(ShellStyle::label("LINE ON THE BOARD", QVFonts::tracked(QVFonts::mono(10, QFont::Bold), 1),
                                            scoreboard::grey(), this));
    line_ = deskField("Sponsor, timeout, final…", QVFonts::system(13), this);
    connect(line_, &QLineEdit::textEdited, this,
            [this](const QString& t) { clocks_.setScoreboardText(Clocks::ScoreboardText::line, t.toStdString()); });
    lineColumn->addWidget(line_);
    root->addLayout(lineColumn);
    root->addStretch(1);

    // Clock ticks and clock operations ask for the redraw; every edit persists the options, which
    // announces it (opening and closing the scoreboard too).
    connect(&clocks_, &Clocks::surfacesRefreshRequested, this, &ScoreboardDeskView::refresh);
    connect(&document_, &ShowDocument::showOptionsChanged, this, &ScoreboardDeskView::refresh);
    // Has to stay last: it dereferences the fields, labels and buttons created above.
    refresh();
}

// Builds one team's card and stores its live widgets in `team`. They are children of the card, so
// Qt's parent chain deletes them and Team holds plain pointers. `isHome` decides which store
// entries the name field and the step buttons act on, and must match the Team passed in.
QWidget* ScoreboardDeskView::teamCard(Team& team, const QString& title, const QColor& accent, bool isHome) {
    auto* card = new TeamCardFrame(accent, this);
    card->setMinimumHeight(156);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(ShellStyle::label(title, QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 1), accent, card));
    team.name = deskField("Name", QVFonts::system(18, QFont::DemiBold), card);
    team.name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0;"
                                            " color: #ffffff; }"));
    connect(team.name, &QLineEdit::textEdited, this, [this, isHome](const QString& t) {
        clocks_.setScoreboardText(isHome ? Clocks::ScoreboardText::homeName : Clocks::ScoreboardText::awayName,
                                  t.toStdString());
    });
    column->addWidget(team.name);
    // Starts empty so that the first showScore() sees a difference even for a score of 0 and sets
    // both font and text.
    team.score = ShellStyle::label("", QVFonts::mono(55, QFont::Bold), Qt::white, card);
    column->addWidget(team.score);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(8);
    team.minus = deskButton("− 1", 11, accent, false, card);
    team.plus = deskButton("+ 1", 11, accent, true, card);
    const Side which = isHome ? Side::home : Side::away;
    connect(team.minus, &QVButton::clicked, this, [this, which] { clocks_.bumpScore(which, -1); });
    connect(team.plus, &QVButton::clicked, this, [this, which] { clocks_.bumpScore(which, 1); });
    steps->addWidget(team.minus);
    steps->addWidget(team.plus);
    steps->addStretch(1);
    column->addLayout(steps);
    column->addStretch(1);
    return card;
}

void ScoreboardDeskView::refresh() {
    const ShowOptions& o = document_.showOptions();
    showStored(home_.name, o.scoreboardHomeName);
    showStored(away_.name, o.scoreboardAwayName);
    showScore(home_.score, o.scoreboardHomeScore);
    showScore(away_.score, o.scoreboardAwayScore);
    showStored(period_, o.scoreboardPeriodLabel);
    showStored(line_, o.scoreboardCustomText);
    showLabel(clock_, qs(clocks_.gameClockDisplay()));
    const QString clockLabel = clocks_.gameClock().running() ? "Hold clock" : "Start clock";
    if (clockButton_->text() != clockLabel) clockButton_->setText(clockLabel);
    // The && binds tighter than the ?:, so a desk without outputs reads "Push display", on a
    // button the constructor disabled.
    const QString pushLabel = outputs_ && outputs_->scoreboardVisible() ? "Close display" : "Push display";
    if (push_->text() != pushLabel) push_->setText(pushLabel);
}

void ScoreboardDeskView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kDeskBg); }

void ScoreboardDeskView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh(); // the scoreboard may have been closed by its own button meanwhile
}

} // namespace qv
