/*
 * Shows the selected step in five collapsible sections and writes edits back to the stack store.
 * Store and document signals lead to refresh(), which reads the step afresh and fills the
 * controls; a user's edit goes the other way, for step fields mostly through writeStep(), which
 * changes a fresh copy and hands it back. The flag refreshing_ separates the two directions, so
 * that filling a control is not taken for an edit. The controls have to exist before the first
 * refresh, which is why the constructor builds first and connects afterwards.
 */
#include "stacks/StepInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/TimeText.h"
#include "stacks/CueNumberField.h"
#include "stacks/ReturnEndsEditing.h"
#include "stacks/StepText.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

namespace {

// Keeps the alpha channel, which plain name() drops; the rules between sections, at 0.45 of the
// border colour, would otherwise be drawn solid.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

QLabel* text(const QString& t, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    l->setFont(font);
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(css(color)));
    return l;
}

QLabel* fieldLabel(const QString& t) { return text(t, QVFonts::system(11, QFont::Medium), QVChrome::muted); }
QLabel* hint(const QString& t) {
    QLabel* l = text(t, QVFonts::system(10), QVChrome::muted);
    l->setWordWrap(true);
    return l;
}

QString seconds(double v) { return QString::asprintf("%.1fs", v); }

/// Return in a notes editor, which stores every keystroke already, ends the edit as in the one-line fields
/// (returnEndsEditing); Shift+Return starts a new line.
class NotesReturn final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, so no line break reaches the text. Return with Shift passes
    // through to the editor, while Return with another modifier, such as Ctrl, also ends the edit.
    // The cast holds because makeNotesEditor() installs the filter on an editor only.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & Qt::ShiftModifier)
            return false;
        static_cast<QWidget*>(watched)->clearFocus();
        return true;
    }
};

QPlainTextEdit* makeNotesEditor(int minH, int maxH) {
    auto* e = new QPlainTextEdit;
    // The filter is a child of the editor it watches, so both go together.
    e->installEventFilter(new NotesReturn(e));
    e->setFont(QVFonts::system(12));
    // The extra 12 px make up for the style sheet's padding of 6 px above and below the text:
    // limits of 48 and 80 become 60 and 92.
    e->setMinimumHeight(minH + 12);
    e->setMaximumHeight(maxH + 12);
    e->setStyleSheet(QString("QPlainTextEdit { background: %1; border: none; border-radius: 6px; padding: 6px; }")
                         .arg(QVChrome::elevated.name()));
    return e;
}

// QSlider holds integers only, so waits are counted in tenths of a second: a maximum of 300 means
// 30.0 s, an arrow key moves 0.1 s and a page step 1 s. Callers divide by 10 on the way to the
// step and multiply on the way back.
QSlider* secondsSlider(int maxTenths) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(0, maxTenths);
    s->setSingleStep(1);
    s->setPageStep(10);
    return s;
}

QLabel* readout() {
    QLabel* l = text("", QVFonts::mono(11), QVChrome::text);
    // The fixed width keeps the slider beside it from changing length when the text grows, as from
    // 9.9s to 10.0s.
    l->setFixedWidth(44);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The layout has no parent yet; the caller must set it on a widget or add it to another layout,
// which then owns it.
QVBoxLayout* vstack(int spacing) {
    auto* v = new QVBoxLayout;
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}

// Leaves a focused field alone, since setting its text would move the cursor while the user types.
// A change of step overrides that, or the previous step's text would stay in the field and the
// next keystroke would write it into the new step. Equal text is not set again.
void setTextUnlessTyping(QLineEdit* f, const QString& t, bool stepChanged) {
    if ((stepChanged || !f->hasFocus()) && f->text() != t) f->setText(t);
}

// The same rule for notes. Skipping equal text matters more here, because setPlainText() also
// clears the undo history and emits textChanged.
void setTextUnlessTyping(QPlainTextEdit* f, const QString& t, bool stepChanged) {
    if ((stepChanged || !f->hasFocus()) && f->toPlainText() != t) f->setPlainText(t);
}

} // namespace

// ---- Section header ------------------------------------------------------------------------------------

SectionHeader::SectionHeader(const QString& title, QWidget* parent) : QAbstractButton(parent), title_(title) {
    setObjectName("section." + title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Runs from 0 for closed to 1 for open; each change repaints the header, and paintEvent()
    // turns the value into the chevron's angle.
    turn_ = new MotionValue(0, this, [this] { update(); });
}

void SectionHeader::setExpanded(bool on) {
    if (on == expanded_) return;
    expanded_ = on;
    turn_->animateTo(on ? 1 : 0, isVisible() ? QVMotion::micro() : MotionCurve{});
    update();
}

void SectionHeader::setSummary(const QString& s) {
    if (s == summary_) return;
    summary_ = s;
    update();
}

void SectionHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chevron(0, 0, 12, height());
    p.save();
    // Moving the origin to the chevron's centre makes the icon turn on the spot: 0 degrees points
    // right when closed, 90 points down when open, and halfway through it stands at 45.
    p.translate(chevron.center());
    p.rotate(90 * turn_->value());
    ShellIcons::paint(p, QRectF(-6, -6, 12, 12), "chevron.right", QVChrome::muted, 9, QFont::Bold);
    p.restore();
    const QFont tf = QVFonts::tracked(QVFonts::system(9, QFont::Bold), 1.0);
    p.setFont(tf);
    p.setPen(QVChrome::muted);
    const double tw = QFontMetricsF(tf).horizontalAdvance(title_) + 2;
    p.drawText(QRectF(19, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    // The summary stands in for the hidden content, so it is drawn only while the section is
    // closed.
    if (!expanded_ && !summary_.isEmpty()) {
        const QFont sf = QVFonts::system(10);
        p.setFont(sf);
        p.setPen(withAlpha(QVChrome::muted, 0.75));
        // The summary starts 7 px after the title and gets what is left. With tw at 42 in a header
        // 200 wide it starts at 68 and has 132; in a header too narrow for it the width stops at 0
        // instead of going negative.
        const QRectF r(19 + tw + 7, 0, std::max(0.0, width() - (19 + tw + 7)), height());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(sf).elidedText(summary_, Qt::ElideRight, r.width()));
    }
}

// ---- Inspector -----------------------------------------------------------------------------------------

StepInspector::StepInspector(CueStacks& stacks, const ShowDocument& document, ShellState& shell, QWidget* parent)
    : QWidget(parent), stacks_(stacks), document_(document), shell_(shell) {
    setObjectName("StepInspector");
    // Has to run first: the loop below finds only widgets that already exist, and refresh() writes
    // to the controls without checking for null.
    build();
    // Fields take the keyboard only when clicked: a window coming forward leaves the keys to the show.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) w->setFocusPolicy(Qt::ClickFocus);
    connect(&document_, &ShowDocument::showChanged, this, &StepInspector::refresh);
    // Before another show is loaded: clear the focused field's focus, so what was typed for this show is
    // not saved into the next one.
    connect(&shell_, &ShellState::showLeaving, this, [this] {
        if (QWidget* typing = focusWidget(); typing && isAncestorOf(typing)) typing->clearFocus();
    });
    for (auto signal :
         {&CueStacks::selectedStackStepIdChanged, &CueStacks::activeStackIdChanged, &CueStacks::stackShowModeChanged})
        connect(&stacks_, signal, this, &StepInspector::refresh);
    // The signals report later changes only, so the first state is read here.
    refresh();
}

// Looks the step up again on each call and returns a copy, so changing the result does nothing
// until it is passed to updateStackStep(). Empty when nothing is selected or the selected id
// yields no step in the active stack.
std::optional<StackStep> StepInspector::selectedStep() const {
    const auto& id = stacks_.selectedStackStepId();
    return id ? liveStep(stacks_.activeStack(), *id) : std::nullopt;
}

bool StepInspector::isEmptyShown() const { return stackLayout_->currentWidget() == empty_; }

bool StepInspector::isExpanded(Section s) const { return expanded_[s]; }

// An unchanged state with no veil over the body is applied at once, without animation; build()
// relies on this for the starting layout. If a veil is still running, even a repeated call goes
// through the animation path, so that the body is not switched under it.
void StepInspector::setExpanded(Section s, bool on) {
    const bool changed = expanded_[s] != on;
    expanded_[s] = on;
    headers_[s]->setExpanded(on);
    if (!changed && RevealVeil::over(bodies_[s]) == nullptr) {
        bodies_[s]->setVisible(on);
        return;
    }
    // The section's content comes in from and goes out to the top edge with a fade; the sections below
    // move with it.
    QWidget* body = bodies_[s];
    // Opening shows the body before the veil starts, as there would be nothing to reveal; closing
    // leaves it visible until the veil's callback hides it.
    if (on) body->setVisible(true);
    RevealVeil::start(
        body, on, QVChrome::rail, QVMotion::micro(), [body, on] { body->setVisible(on); }, true);
}

void StepInspector::resetSections() {
    for (int s = 0; s < sectionCount; ++s)
        setExpanded(Section(s), s == basics || s == timing || s == pad);
}

// Works because buildTiming() registers each button under its mode's integer value; a mode without
// a button would give null.
QAbstractButton* StepInspector::continueSegment(StackContinueMode m) const { return continueGroup_->button(int(m)); }

// The path for edits to a step's fields. Taking a fresh copy means that a change to one field
// keeps what the store holds in the others by now. Calls made while refresh() fills the controls
// are dropped, as are calls with no step selected.
void StepInspector::writeStep(const std::function<void(StackStep&)>& change) {
    if (refreshing_) return;
    auto step = selectedStep();
    if (!step) return;
    change(*step);
    stacks_.updateStackStep(*step);
}

void StepInspector::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    reset_ = new QVButton("Reset");
    reset_->setObjectName("inspectorReset");
    reset_->setLabelFont(QVFonts::system(10, QFont::Medium));
    reset_->setLook({QVChrome::muted});
    reset_->setToolTip("Basics + Timing open; rest collapsed");
    reset_->setFocusPolicy(Qt::NoFocus);
    QSizePolicy keep = reset_->sizePolicy();
    // Hiding the button in refresh() would otherwise shrink the row.
    keep.setRetainSizeWhenHidden(true); // the header keeps its height without a step
    reset_->setSizePolicy(keep);
    connect(reset_, &QVButton::clicked, this, &StepInspector::resetSections);
    RailHeader header;
    header.caption = QStringLiteral("STEP");
    header.trailing = {reset_};
    column->addLayout(railHeader(header, nullptr).row);
    column->addWidget(headerRule(withAlpha(QVChrome::border, 0.35), nullptr));

    // Put in the column before anything is added to it: a widget added to a layout that has no parent widget
    // yet appears for a moment as a top-level window and takes the keyboard focus.
    stackLayout_ = new QStackedLayout;
    column->addLayout(stackLayout_, 1);
    empty_ = new QWidget;
    auto* emptyBox = new QVBoxLayout(empty_);
    QLabel* select = text("Select a step", QVFonts::system(13), QVChrome::muted);
    select->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(select);

    auto* area = new QScrollArea;
    // The content follows the width of the scroll area, so word-wrapped hints break to fit; there
    // is no sideways scrolling to reach anything wider.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: "
                        "transparent; }");
    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(12, 0, 12, 16);
    sections->setSpacing(0);
    // Titles and builders are both indexed by Section, so their order must match the enum; a swap
    // would put a body under the wrong header.
    const char* titles[sectionCount] = {"BASICS", "TIMING", "TRIGGERS", "STACK", "PAD"};
    QWidget* (StepInspector::*builders[sectionCount])() = {&StepInspector::buildBasics, &StepInspector::buildTiming,
                                                           &StepInspector::buildTriggers, &StepInspector::buildStack,
                                                           &StepInspector::buildPad};
    for (int s = 0; s < sectionCount; ++s) {
        headers_[s] = new SectionHeader(titles[s]);
        // Reads expanded_ at the time of the click, so the toggle stays right after Reset has
        // changed the sections.
        connect(headers_[s], &SectionHeader::clicked, this, [this, s] { setExpanded(Section(s), !expanded_[s]); });
        // The builder is taken out of the table first: GCC 12's UndefinedBehaviorSanitizer checks the index
        // of an array element called through a member pointer on one branch only, and then reads it unset.
        const auto builder = builders[s];
        bodies_[s] = (this->*builder)();
        // Replaces the zero margins that vstack() gave. Each builder must therefore set a layout
        // on the widget it returns, or this dereferences null.
        bodies_[s]->layout()->setContentsMargins(2, 0, 0, 12);
        auto* rule = new QWidget;
        rule->setFixedHeight(1);
        rule->setStyleSheet(QString("background: %1;").arg(css(withAlpha(QVChrome::border, 0.45))));
        sections->addWidget(headers_[s]);
        sections->addWidget(bodies_[s]);
        sections->addWidget(rule);
        // Passes the state already held, so the body is shown or hidden without animation. It has
        // to follow addWidget(): until then the body has no parent, and showing it would open it
        // as a window of its own.
        setExpanded(Section(s), expanded_[s]);
    }
    // Takes up spare height, so that the sections stay at the top when most are closed.
    sections->addStretch(1);
    area->setWidget(content);
    scroll_ = area;
    stackLayout_->addWidget(empty_);
    stackLayout_->addWidget(area);
}

QWidget* StepInspector::buildBasics() {
    auto* w = new QWidget;
    auto* v = vstack(10);
    w->setLayout(v);
    title_ = new QLineEdit;
    title_->setObjectName("cueName");
    title_->setPlaceholderText("Cue name");
    title_->setFont(QVFonts::system(14, QFont::Bold));
    returnEndsEditing(title_);
    // textEdited fires for typing but not for setText(), so filling the field from refresh()
    // starts no write. The check boxes use clicked for the same reason, as setChecked() does not
    // emit it.
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& t) { writeStep([&](StackStep& s) { s.title = t.toStdString(); }); });
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(text("Number", QVFonts::system(11), QVChrome::muted));
    // Gets the store itself and does its own writing, outside writeStep(); refresh() tells it
    // which step it belongs to and whether it is locked.
    number_ = new CueNumberField(stacks_);
    numberRow->addWidget(number_);
    numberRow->addStretch(1);
    armed_ = new QCheckBox("Armed");
    connect(armed_, &QCheckBox::clicked, this, [this](bool on) { writeStep([on](StackStep& s) { s.armed = on; }); });
    flagged_ = new QCheckBox("Flagged");
    connect(flagged_, &QCheckBox::clicked, this,
            [this](bool on) { writeStep([on](StackStep& s) { s.flagged = on; }); });
    auto* notesBox = vstack(4);
    notes_ = makeNotesEditor(48, 80);
    notes_->setObjectName("stepNotes");
    // QPlainTextEdit has no signal for user edits alone, and textChanged also fires when refresh()
    // sets the text. Only the refreshing_ check in writeStep() keeps that from being stored as an
    // edit.
    connect(notes_, &QPlainTextEdit::textChanged, this,
            [this] { writeStep([this](StackStep& s) { s.notes = notes_->toPlainText().toStdString(); }); });
    notesBox->addWidget(fieldLabel("Notes"));
    notesBox->addWidget(notes_);
    v->addWidget(title_);
    v->addLayout(numberRow);
    v->addWidget(armed_, 0, Qt::AlignLeft);
    v->addWidget(flagged_, 0, Qt::AlignLeft);
    v->addLayout(notesBox);
    return w;
}

QWidget* StepInspector::buildTiming() {
    auto* w = new QWidget;
    auto* v = vstack(10);
    w->setLayout(v);
    auto* pre = vstack(8);
    preWait_ = secondsSlider(300);
    preWait_->setObjectName("preWait");
    preWaitText_ = readout();
    // valueChanged fires for setValue() as well, so this too depends on refreshing_. Without it,
    // merely selecting a step would alter it: a stored wait of 1.27 s goes to the slider as 13 and
    // would come back as 1.3, and one of 45 s would be cut to the slider's limit of 30.
    connect(preWait_, &QSlider::valueChanged, this,
            [this](int tenths) { writeStep([tenths](StackStep& s) { s.preWait = tenths / 10.0; }); });
    auto* preRow = new QHBoxLayout;
    preRow->addWidget(preWait_, 1);
    preRow->addWidget(preWaitText_);
    pre->addWidget(fieldLabel("Pre-wait (before fire)"));
    pre->addLayout(preRow);
    auto* cont = vstack(6);
    cont->addWidget(fieldLabel("Continue"));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others.
    // idClicked comes from clicks only, not from the setChecked() in refresh().
    continueGroup_ = new QButtonGroup(this);
    for (auto m : {StackContinueMode::stop, StackContinueMode::afterDelay, StackContinueMode::afterEnd}) {
        auto* b = new QPushButton(continueLabel(m));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(
            QString("QPushButton { background: %1; color: %2; border: none; padding: 4px 6px; }"
                    "QPushButton:checked { background: %3; color: %4; }")
                .arg(QVChrome::elevated.name(), QVChrome::muted.name(), QVChrome::accent.name(), QVChrome::bg.name()));
        continueGroup_->addButton(b, int(m));
        segments->addWidget(b);
    }
    connect(continueGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { writeStep([id](StackStep& s) { s.continueMode = StackContinueMode(id); }); });
    cont->addLayout(segments);
    // The post-wait controls share one widget, so refresh() can show or hide them together. They
    // appear for afterDelay, the note below for afterEnd, and neither for stop.
    postBlock_ = new QWidget;
    auto* post = vstack(6);
    postBlock_->setLayout(post);
    postWait_ = secondsSlider(600);
    postWait_->setObjectName("postWait");
    postWaitText_ = readout();
    connect(postWait_, &QSlider::valueChanged, this,
            [this](int tenths) { writeStep([tenths](StackStep& s) { s.postWait = tenths / 10.0; }); });
    auto* postRow = new QHBoxLayout;
    postRow->addWidget(postWait_, 1);
    postRow->addWidget(postWaitText_);
    post->addWidget(fieldLabel("Post-wait (after fire → next)"));
    post->addLayout(postRow);
    post->addWidget(hint("0s = fire next immediately (overlap / simultaneous)."));
    afterEndNote_ = text("Next step fires when this cue finishes (respects mark out / fade out).", QVFonts::system(11),
                         QVChrome::muted);
    afterEndNote_->setWordWrap(true);
    v->addLayout(pre);
    v->addLayout(cont);
    v->addWidget(postBlock_);
    v->addWidget(afterEndNote_);
    return w;
}

QWidget* StepInspector::buildTriggers() {
    auto* w = new QWidget;
    auto* v = vstack(10);
    w->setLayout(v);
    auto* key = vstack(6);
    hotkey_ = new QLineEdit;
    hotkey_->setObjectName("stepHotkey");
    hotkey_->setPlaceholderText("e.g. g");
    hotkey_->setFixedWidth(48);
    returnEndsEditing(hotkey_);
    // The typed text is converted on each keystroke and stored right away. The field keeps what
    // was typed while it has focus, because refresh() passes over it unless the step changes.
    connect(hotkey_, &QLineEdit::textEdited, this,
            [this](const QString& t) { writeStep([&](StackStep& s) { s.hotkey = hotkeyFromText(t.toStdString()); }); });
    key->addWidget(fieldLabel("Hotkey"));
    key->addWidget(hotkey_);
    key->addWidget(hint("Fires this cue solo (does not move standby). Board MIDI still maps via the pad."));
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut in the
    // label.
    fade_ = new QCheckBox("Fade && stop others when starting");
    fade_->setFont(QVFonts::system(11));
    connect(fade_, &QCheckBox::clicked, this,
            [this](bool on) { writeStep([on](StackStep& s) { s.fadeStopOthers = on; }); });
    auto* second = vstack(6);
    second_ = new QComboBox;
    second_->setObjectName("secondTrigger");
    for (auto t : {StackSecondTrigger::doNothing, StackSecondTrigger::restart, StackSecondTrigger::panicThis,
                   StackSecondTrigger::panicAll})
        second_->addItem(secondTriggerLabel(t), int(t));
    // activated comes only from the user's choice, not from setCurrentIndex(). The mode is read
    // from the item's data rather than its position, so the list can be reordered without changing
    // what is stored.
    connect(second_, &QComboBox::activated, this, [this](int i) {
        const auto t = StackSecondTrigger(second_->itemData(i).toInt());
        writeStep([t](StackStep& s) { s.secondTrigger = t; });
    });
    second->addWidget(fieldLabel("If running, a second hotkey…"));
    second->addWidget(second_);
    v->addLayout(key);
    v->addWidget(fade_, 0, Qt::AlignLeft);
    v->addLayout(second);
    return w;
}

QWidget* StepInspector::buildStack() {
    auto* w = new QWidget;
    auto* v = vstack(10);
    w->setLayout(v);
    auto* mode = vstack(6);
    defaultContinue_ = new QComboBox;
    defaultContinue_->setObjectName("defaultContinue");
    for (auto m : {StackContinueMode::stop, StackContinueMode::afterDelay, StackContinueMode::afterEnd})
        defaultContinue_->addItem(continueLabel(m), int(m));
    // Edits the active stack rather than the selected step, so it does not pass through
    // writeStep().
    connect(defaultContinue_, &QComboBox::activated, this, [this](int i) {
        stacks_.setActiveStackDefaultContinue(StackContinueMode(defaultContinue_->itemData(i).toInt()));
    });
    mode->addWidget(fieldLabel("New steps continue"));
    mode->addWidget(defaultContinue_);
    auto* notes = vstack(4);
    stackNotes_ = makeNotesEditor(40, 70);
    stackNotes_->setObjectName("stackNotes");
    connect(stackNotes_, &QPlainTextEdit::textChanged, this, [this] {
        // This write bypasses writeStep(), so it has to make the refreshing_ check itself;
        // otherwise loading another stack's notes would store them again as an edit.
        if (!refreshing_) stacks_.updateActiveStackNotes(stackNotes_->toPlainText().toStdString());
    });
    notes->addWidget(fieldLabel("Stack notes"));
    notes->addWidget(stackNotes_);
    v->addLayout(mode);
    v->addLayout(notes);
    return w;
}

QWidget* StepInspector::buildPad() {
    auto* w = new QWidget;
    auto* v = vstack(10);
    w->setLayout(v);
    padBroken_ = text("Pad link broken — re-add from board.", QVFonts::system(11), QVChrome::danger);
    padRows_ = new QWidget;
    auto* rows = vstack(10);
    padRows_->setLayout(rows);
    // Takes the label pointer by reference, so that each call fills the member through which
    // refresh() later sets the value.
    const auto meta = [&](const QString& key, QLabel*& value) {
        auto* row = new QHBoxLayout;
        row->addWidget(text(key, QVFonts::system(11), QVChrome::muted));
        row->addStretch(1);
        value = text("", QVFonts::mono(11, QFont::DemiBold), QVChrome::text);
        row->addWidget(value);
        rows->addLayout(row);
    };
    meta("Pad", padTitle_);
    meta("Length", padLength_);
    cueEditor_ = new QVButton("Cue Editor");
    cueEditor_->setObjectName("cueEditor");
    cueEditor_->setSymbol("slider.horizontal.3", 12, QFont::DemiBold);
    cueEditor_->setLabelFont(QVFonts::system(12, QFont::DemiBold));
    cueEditor_->setLook({Qt::black, QVChrome::accent, Qt::transparent, 8});
    cueEditor_->setPadding({8, 10, 8, 10});
    cueEditor_->setPressScale(0.97);
    cueEditor_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Looks up the step and its pad again at the time of the click; a missing step, pad id or pad
    // makes the click do nothing.
    connect(cueEditor_, &QVButton::clicked, this, [this] {
        const auto step = selectedStep();
        if (step && step->buttonId && document_.show().button(*step->buttonId)) shell_.openCueEditor(step->buttonId);
    });
    rows->addWidget(cueEditor_);
    v->addWidget(padBroken_);
    v->addWidget(padRows_);
    return w;
}

// Brings every control in line with the store; it can run at any time, also in the middle of
// typing. Without a step the empty page is shown and the step's controls keep their old values out
// of sight.
void StepInspector::refresh() {

    const auto step = selectedStep();
    reset_->setVisible(step.has_value());
    stackLayout_->setCurrentWidget(step ? scroll_ : empty_);
    // Compared before shownStep_ is overwritten on the next line. Going from a step to no step
    // counts as a change, and so does coming back, so the text fields are then filled even if one
    // has focus.
    const bool stepChanged = (step ? std::optional<Uuid>(step->id) : std::nullopt) != shownStep_;
    shownStep_ = step ? std::optional<Uuid>(step->id) : std::nullopt;
    const auto active = stacks_.activeStack();
    const bool locked = stacks_.stackShowMode();
    // Stays set until every control is filled, because the sliders and notes editors emit their
    // change signals from within the calls below. An early return added in between would leave it
    // set and silently block later edits.
    refreshing_ = true;
    number_->setStep(shownStep_, locked);
    if (step) {
        const StackStep& s = *step;
        headers_[basics]->setSummary(QString::fromStdString(s.title.empty() ? "Untitled" : s.title));
        headers_[timing]->setSummary(QString::fromStdString(timingSummary(s)));
        headers_[triggers]->setSummary(s.hotkey ? "key " + QString::fromStdString(*s.hotkey) : "no hotkey");
        headers_[Section::stack]->setSummary(active ? continueLabel(active->defaultContinueMode) : "");
        headers_[pad]->setSummary(QString::fromStdString(padSummary(document_.show(), s)));

        setTextUnlessTyping(title_, QString::fromStdString(s.title), stepChanged);
        armed_->setChecked(s.armed);
        flagged_->setChecked(s.flagged);
        setTextUnlessTyping(notes_, QString::fromStdString(s.notes), stepChanged);
        // Rounds rather than truncates: 0.3 s can be held as slightly less, and cutting off the
        // fraction of such a product would lose a tenth. The readout takes the stored value
        // itself, so it also shows a wait beyond the slider's range.
        preWait_->setValue(int(std::lround(s.preWait * 10)));
        preWaitText_->setText(seconds(s.preWait));
        continueSegment(s.continueMode)->setChecked(true);
        postWait_->setValue(int(std::lround(s.postWait * 10)));
        postWaitText_->setText(seconds(s.postWait));
        postBlock_->setVisible(s.continueMode == StackContinueMode::afterDelay);
        afterEndNote_->setVisible(s.continueMode == StackContinueMode::afterEnd);
        setTextUnlessTyping(hotkey_, QString::fromStdString(s.hotkey.value_or("")), stepChanged);
        fade_->setChecked(s.fadeStopOthers);
        // Finds the item by the integer stored with it, the counterpart of itemData() in the
        // activated handler.
        second_->setCurrentIndex(second_->findData(int(s.secondTrigger)));
        if (active) {
            defaultContinue_->setCurrentIndex(defaultContinue_->findData(int(active->defaultContinueMode)));
            setTextUnlessTyping(stackNotes_, QString::fromStdString(active->notes), stepChanged);
        }
        // A step without a pad id and one whose pad is gone from the show are treated alike: the
        // broken-link text replaces the pad's rows and the Cue Editor button.
        const auto padRec = s.buttonId ? document_.show().button(*s.buttonId) : std::nullopt;
        padBroken_->setVisible(!padRec);
        padRows_->setVisible(padRec.has_value());
        if (padRec) {
            padTitle_->setText(QString::fromStdString(padRec->title));
            padLength_->setText(QString::fromStdString(formatTime(playableLength(*padRec))));
        }
    }
    // In show mode these are disabled but still filled, so the step can be read. The number field
    // was given the same lock by setStep(), and the continue buttons follow in their own loop.
    for (QWidget* control : std::initializer_list<QWidget*>{title_, armed_, flagged_, notes_, preWait_, postWait_,
                                                            hotkey_, fade_, second_})
        control->setEnabled(!locked);
    for (QAbstractButton* b : continueGroup_->buttons())
        b->setEnabled(!locked);
    refreshing_ = false;
}

void StepInspector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
}

} // namespace qv::stacks
