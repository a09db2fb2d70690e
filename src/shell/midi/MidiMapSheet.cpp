/*
 * Builds a sheet of fixed size that lists the MIDI mappings of cues and commands and lets the user
 * learn, re-learn or remove them. Cues are painted rows of a list view, while command bindings are
 * real widgets kept by id from one refresh to the next. A click does not touch the lists: it calls
 * the store, and the show's change signal brings the new state back through refreshLists, which
 * ends by setting the highlights. The flash signals take the shorter way and refresh the
 * highlights alone.
 */
#include "shell/midi/MidiMapSheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/ShowKeymap.h"
#include "shell/menus/MenuText.h"
#include "shell/midi/MidiCueListModel.h"
#include "shell/midi/MidiCueRowDelegate.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace {

// A string_view need not end in a null, so its length is passed along.
QString commandTitle(MidiCommand command) {
    const std::string_view t = title(command);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

/// The commands in their order, with their stored names.
const auto& commandCases() { return json::EnumStrings<MidiCommand>::items; }

// Gives the stored name that the store's flash is compared with, or an empty view for a command
// that is not in the table.
std::string_view rawName(MidiCommand command) {
    for (const auto& [c, raw] : commandCases())
        if (c == command) return raw;
    return {};
}

QLabel* sectionHeader(const QString& title, QWidget* parent) {
    return ShellStyle::label(title, QVFonts::tracked(QVFonts::system(10, QFont::Bold), 1), QVChrome::muted, parent);
}

QLabel* mutedNote(const QString& text, double size, QWidget* parent) {
    auto* l = ShellStyle::label(text, QVFonts::system(size), QVChrome::muted, parent);
    // Plain text keeps Qt from reading anything in the note as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// Makes the command rows' real buttons and also the hidden pair the cue rows are drawn from, so a
// change here shows in both lists.
QPushButton* rowButton(const QString& text, bool destructive, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(QVFonts::system(11));
    b->setAutoDefault(false); // Return stays the sheet's Done
    b->setCursor(Qt::PointingHandCursor);
    if (destructive) b->setStyleSheet(QStringLiteral("color: %1;").arg(QVChrome::danger.name()));
    return b;
}

ElidedLabel* rowText(const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new ElidedLabel(parent);
    l->setFont(font);
    // HexArgb keeps the colour's alpha, which the default name() would drop.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

QVButton::Look learnLook(bool on) { return {Qt::black, on ? QVChrome::warn : QVChrome::accent, Qt::transparent, 6, 0}; }

} // namespace

// ---- Row -----------------------------------------------------------------------------------------------

MidiMapSheet::Row::Row(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    title = rowText(QVFonts::system(12, QFont::DemiBold), QVChrome::text, this);
    detail = rowText(QVFonts::system(10), QVChrome::muted, this);
    // Stays hidden until refreshLists finds a binding that sends a note back; a hidden label takes
    // no room in the row.
    feedback = ShellStyle::label(QString(), QVFonts::system(10), QVChrome::play, this);
    feedback->setTextFormat(Qt::PlainText);
    feedback->hide();
    text->addWidget(title);
    text->addWidget(detail);
    text->addWidget(feedback);
    row->addLayout(text, 1);
    relearn = rowButton(QStringLiteral("Re-learn"), false, this);
    // Has no text yet: commandRow names it.
    remove = rowButton(QString(), true, this);
    row->addWidget(relearn, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
}

void MidiMapSheet::Row::setHighlighted(bool on) {
    // refreshHighlights calls this for every command row at each flash, so a row whose state stays
    // the same is not repainted.
    if (on == highlighted_) return;
    highlighted_ = on;
    update();
}

void MidiMapSheet::Row::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The same colours and radius as the cue cards in MidiCueRowDelegate::paint; the two lists
    // look alike only while both are changed together.
    paintRoundedPanel(p, QRectF(rect()), highlighted_ ? withAlpha(QVChrome::warn, 0.20) : QVChrome::elevated,
                      std::nullopt, 8);
}

// ---- Sheet ---------------------------------------------------------------------------------------------

MidiMapSheet::MidiMapSheet(Playback& playback, ShowDocument& document, ShowEditing& editing, CueStacks& stacks,
                           ShellState& shell, QWidget* parent)
    : QWidget(parent), playback_(playback), document_(document), editing_(editing), stacks_(stacks), shell_(shell) {
    setObjectName("MidiMapSheet");
    setFixedSize(560, 520);
    setAutoFillBackground(true);
    QPalette ground = palette();
    // The fill set above paints with the palette's Window colour, so the panel colour has to go
    // there.
    ground.setColor(QPalette::Window, QVChrome::panel);
    ground.setColor(QPalette::WindowText, QVChrome::text);
    setPalette(ground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    learn_ = new QVButton(this);
    learn_->setObjectName("MidiMapSheet.learn");
    learn_->setLabelFont(QVFonts::system(13, QFont::DemiBold));
    learn_->setPadding({14, 5, 14, 5});
    // The look for the current state is set without a motion time first, so that
    // refreshLearnButton at the end of the constructor has no other colour to start from.
    learn_->setLook(learnLook(playback_.midiLearn().globalMidiLearn()));
    connect(learn_, &QAbstractButton::clicked, this, [this] { playback_.midiLearn().toggleGlobalMidiLearn(); });
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setDefault(true);
    // Done only switches the shell's flag off; the sheet does not close itself.
    connect(done_, &QPushButton::clicked, this, [this] { shell_.setShown(ShellState::Sheet::showMidiMap, false); });
    SheetHeader header;
    header.title = QStringLiteral("MIDI Map");
    header.titleFont = QVFonts::system(16, QFont::Bold);
    header.subtitle = ShellStyle::label(QStringLiteral("Cues + transport commands · Learn or edit here"),
                                        QVFonts::system(11), QVChrome::muted, this);
    header.trailing = {learn_, done_};
    header.margins = {16, 16, 16, 16};
    column->addLayout(sheetHeader(header, this).row);
    column->addWidget(headerRule(withAlpha(QVChrome::muted, 0.35), this));

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and the bar that is always on keeps that width the
    // same however many rows there are.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll_);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(18);
    stack->addWidget(sectionHeader(QStringLiteral("CUE MAPS"), content));
    // The buttons the cue rows draw: hidden, in the sheet so that they are styled as its other buttons.
    auto* relearn = rowButton(QStringLiteral("Re-learn"), false, this);
    auto* clear = rowButton(QStringLiteral("Clear"), true, this);
    // Hidden explicitly, because children that are merely not shown yet would appear together with
    // the sheet.
    relearn->hide();
    clear->hide();
    padModel_ = new MidiCueListModel(this);
    padList_ = new QListView(content);
    padList_->setObjectName("MidiMapSheet.cues");
    padList_->setModel(padModel_);
    padDelegate_ = new MidiCueRowDelegate(
        *relearn, *clear,
        [this](int row, bool clearIt) {
            // The row comes from an index that may have become invalid, and then it is -1; such a
            // click does nothing.
            if (row < 0 || row >= int(padModel_->rows().size())) return;
            // The id is copied, since the edit below may change the show and so replace the
            // model's rows while this still runs.
            const Uuid id = padModel_->rows()[std::size_t(row)].key;
            if (clearIt)
                editing_.clearMidiOnButton(id);
            else
                playback_.midiLearn().armMidiLearn(MidiLearnTarget::cue(id));
        },
        padList_);
    padList_->setItemDelegate(padDelegate_);
    // Holds because rowHeight() does not depend on the cue, and it spares the view from measuring
    // each row.
    padList_->setUniformItemSizes(true);
    padList_->setFrameShape(QFrame::NoFrame);
    padList_->setFocusPolicy(Qt::NoFocus); // Return stays the sheet's Done
    padList_->setSelectionMode(QAbstractItemView::NoSelection);
    padList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar is needed: fitPadList makes the list as tall as its rows, and eventFilter passes the
    // wheel on.
    padList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    padList_->setAttribute(Qt::WA_TranslucentBackground);
    padList_->viewport()->setAutoFillBackground(false);
    padList_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    padList_->viewport()->installEventFilter(this);
    stack->addWidget(padList_);
    emptyCues_ = mutedNote(QStringLiteral("No pads mapped yet — Learn or right-click pad → MIDI."), 12, content);
    stack->addWidget(emptyCues_);
    stack->addWidget(sectionHeader(QStringLiteral("COMMAND MAP"), content));
    learnCommand_ = new QPushButton(QStringLiteral("Learn command…"), content);
    learnCommand_->setAutoDefault(false);
    learnCommand_->setMenu(learnCommandMenu(learnCommand_));
    stack->addWidget(learnCommand_, 0, Qt::AlignLeft);
    commandList_ = new QWidget(content);
    auto* commands = new QVBoxLayout(commandList_);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(18);
    stack->addWidget(commandList_);
    emptyCommands_ =
        mutedNote(QStringLiteral("No transport bindings — map GO, Release, Fire selected for control surface / MIDI."),
                  12, content);
    stack->addWidget(emptyCommands_);
    auto* hint = mutedNote(QStringLiteral("Instant OFF: click selects, Space fires. Instant ON: click fires. "
                                          "Learn never blocks Esc/Stop All."),
                           10, content);
    hint->setContentsMargins(0, 4, 0, 0); // a little further from the lists than they are from each other
    stack->addWidget(hint);
    // Takes up the spare height, so that a short list stays at the top rather than being spread
    // out.
    stack->addStretch(1);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the content's background fill on; otherwise the
    // sheet's ground would be covered.
    content->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    connect(&playback_.midiLearn(), &MidiLearn::globalMidiLearnChanged, this, &MidiMapSheet::refreshLearnButton);
    connect(&playback_.midiLearn(), &MidiLearn::midiFlashButtonIdChanged, this, &MidiMapSheet::refreshHighlights);
    connect(&playback_.midiLearn(), &MidiLearn::midiFlashCommandRawChanged, this, &MidiMapSheet::refreshHighlights);
    connect(&document_, &ShowDocument::showChanged, this, &MidiMapSheet::refreshLists);
    // The signals report only later changes, so the state at opening is read once by hand.
    refreshLearnButton();
    refreshLists();
}

QMenu* MidiMapSheet::learnCommandMenu(QWidget* parent) {
    // The parent has to own the menu, because QPushButton::setMenu does not take ownership.
    auto* menu = new QMenu(parent);
    for (const auto& [command, raw] : commandCases()) {
        // A copy for the lambda to hold by value, since it runs long after the loop has ended.
        const MidiCommand c = command;
        connect(addMenuItem(menu, commandTitle(c)), &QAction::triggered, this,
                [this, c] { stacks_.armMidiLearnCommand(c); });
    }
    return menu;
}

void MidiMapSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sheet's keys are its own: Return is Done here, never the stacks' GO behind the sheet.
    if (window() != this) window()->setProperty(ShowKeymap::kOwnsKeysProperty, true);
}

bool MidiMapSheet::eventFilter(QObject* watched, QEvent* event) {
    // The cue list never scrolls itself (it is as tall as its rows): the wheel over it scrolls the sheet.
    if (watched == padList_->viewport() && event->type() == QEvent::Wheel) {
        // The event goes straight to the sheet's bar, and returning true keeps the list from
        // handling it as well.
        QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MidiMapSheet::refreshLearnButton() {
    const bool on = playback_.midiLearn().globalMidiLearn();
    learn_->setText(on ? QStringLiteral("Learn ON") : QStringLiteral("Start Learn"));
    // Passes a motion time, unlike the constructor, so a toggle while the sheet is open changes
    // colour gradually.
    learn_->setLook(learnLook(on), QVMotion::chip());
}

// The result is in the coordinates of the list's viewport, as visualRect gives them, not in the
// sheet's.
QRect MidiMapSheet::padButtonRect(int row, bool clear) const {
    return padDelegate_->buttonRect(padList_->visualRect(padModel_->index(row)), clear);
}

void MidiMapSheet::fitPadList() {
    // The last row's gap is cut off, as the column's own spacing follows it. Three rows of 67 give
    // 201 - 18 = 183; no rows give -18, which is raised to 0 below.
    const int height = padModel_->rowCount() * padDelegate_->rowHeight() - MidiCueRowDelegate::kGap;
    padList_->setFixedHeight(std::max(height, 0));
}

// Returns the row already shown for this binding, or makes a new one. Reuse keeps the widget, and
// a click in progress on it, alive across refreshes. A new row is in neither the layout nor
// commandRows_ yet; refreshLists sees to both.
MidiMapSheet::Row* MidiMapSheet::commandRow(const Uuid& id) {
    for (Row* r : commandRows_)
        if (r->id == id) return r;
    auto* r = new Row(commandList_);
    r->id = id;
    r->remove->setText(QStringLiteral("Remove"));
    // Only the id is held: the command is looked up at the click, so it is the binding's present
    // one, and nothing is armed if the binding has gone.
    connect(r->relearn, &QPushButton::clicked, this, [this, id] {
        if (const auto command = commandOf(id)) stacks_.armMidiLearnCommand(*command);
    });
    connect(r->remove, &QPushButton::clicked, this, [this, id] { editing_.removeMidiCommandBinding(id); });
    return r;
}

// A show without a command list counts as one with an empty list. With a repeated id the first
// binding wins, the same one that refreshLists gives the row to.
std::optional<MidiCommand> MidiMapSheet::commandOf(const Uuid& id) const {
    for (const auto& b : document_.show().midiCommands.value_or(std::vector<MidiCommandBinding>{}))
        if (b.id == id) return b.command;
    return std::nullopt;
}

void MidiMapSheet::placeRows(QVBoxLayout* column, const std::vector<Row*>& rows, const std::vector<Row*>& old) {
    for (Row* r : old)
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) {
            // Its own click may be what removed it: it goes once that click is over.
            column->removeWidget(r);
            // Deletion waits for the event loop, so the row is hidden now to be out of sight until
            // then.
            r->hide();
            r->deleteLater();
        }
    // After step i the places 0 to i are right, and rows already in place are not moved. From A B
    // C to C A B, only C is taken out and put in at 0; A and B are then found at 1 and 2. A new
    // row has index -1 and is simply inserted. Rows that go must have left the layout before this,
    // or they would shift the count.
    for (int i = 0; i < int(rows.size()); ++i) {
        if (column->indexOf(rows[std::size_t(i)]) == i) continue;
        column->removeWidget(rows[std::size_t(i)]);
        column->insertWidget(i, rows[std::size_t(i)]);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    for (Row* r : rows)
        r->show();
}

// Brings both lists up to date with the show. It runs at every change of the show, so command rows
// are matched by id and refilled rather than built anew.
void MidiMapSheet::refreshLists() {
    std::vector<MidiCueRow> pads;
    for (const auto& entry : editing_.midiCueMaps()) {
        const std::string summary = entry.button.midi ? entry.button.midi->inSummary() : "\u2014";
        // The detail reads group/page, a dot and the mapping: group "Main", page "1" and no
        // mapping give "Main/1 · —".
        pads.push_back({entry.button.id, entry.button.title.empty() ? "Untitled" : entry.button.title,
                        entry.group + "/" + entry.page + " \u00b7 " + summary});
    }
    padModel_->setCues(std::move(pads));
    // Has to follow setCues, since the height is counted from the model's rows.
    fitPadList();

    std::vector<Row*> commands;
    for (const auto& binding : document_.show().midiCommands.value_or(std::vector<MidiCommandBinding>{})) {
        // A hand-edited file may repeat an id: the first binding with it has the row.
        if (std::any_of(commands.begin(), commands.end(), [&](Row* r) { return r->id == binding.id; })) continue;
        Row* r = commandRow(binding.id);
        r->title->setFullText(commandTitle(binding.command));
        r->detail->setFullText(QString::fromStdString(binding.summary()));
        // Both are needed: a note that is not sent on execute, or sending with no note set, shows
        // no feedback line. The value of outNote is read only under this condition.
        const bool feedback = binding.sendOnExecute && binding.outNote;
        if (feedback)
            r->feedback->setText(QStringLiteral("Out feedback · Ch%1 Note %2")
                                     .arg(unsigned(binding.outChannel))
                                     .arg(unsigned(*binding.outNote)));
        // Set on every pass, because a reused row may still show the line from its earlier state.
        r->feedback->setVisible(feedback);
        commands.push_back(r);
    }
    // commandRows_ still holds the former rows here, and placeRows needs them to find those that
    // go, so it is replaced only afterwards. The cast relies on the layout given to commandList_
    // in the constructor.
    placeRows(static_cast<QVBoxLayout*>(commandList_->layout()), commands, commandRows_);
    commandRows_ = std::move(commands);

    // Each section shows either its list or its note. The hidden one also takes no spacing in the
    // column.
    const bool anyPad = padModel_->rowCount() > 0;
    padList_->setVisible(anyPad);
    emptyCues_->setVisible(!anyPad);
    commandList_->setVisible(!commandRows_.empty());
    emptyCommands_->setVisible(commandRows_.empty());
    // New rows start unlit and a reused one may now have another command, so the flash is applied
    // again.
    refreshHighlights();
}

void MidiMapSheet::refreshHighlights() {
    padModel_->setHighlighted(playback_.midiLearn().midiFlashButtonId());
    const auto& command = playback_.midiLearn().midiFlashCommandRaw();
    // A row is lit when the flashed name is that of its binding's command, so two bindings of one
    // command light up together. With no flash, or with the binding gone from the show, the row
    // goes dark.
    for (Row* r : commandRows_) {
        const auto bound = commandOf(r->id);
        r->setHighlighted(command && bound && *command == rawName(*bound));
    }
}

} // namespace qv
