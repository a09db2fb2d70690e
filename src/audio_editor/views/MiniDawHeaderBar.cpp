/*
 * Lays out the editor's top row and links it to the editor state in both directions. What the
 * operator does goes out through actions_: typing renames the mix, and the buttons undo, show the
 * history or close. What is shown comes back by signals: the state's drive refresh() for the name
 * and the status, the document's drive refreshUndo() for the undo button. An event filter on the
 * name field also reports its focus, which the state can end from its side.
 */
#include "audio_editor/views/MiniDawHeaderBar.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/views/MiniDawBarWidgets.h"
#include "model/BoardTheme.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/document/ShowDocument.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::audioeditor {

namespace {
// Without this cap the field would take its share of the stretch on a wide window.
constexpr int kNameMaxWidth = 280;
}

// The widgets have to exist before the two refresh calls at the end, which write to them without
// null checks. Those calls fill in the first values, since the signals report only later changes.
MiniDawHeaderBar::MiniDawHeaderBar(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state), actions_(state) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto* title = new QVBoxLayout;
    title->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("AUDIO EDITOR"), this);
    caption->setFont(QVFonts::tracked(QVFonts::system(10, QFont::Bold), 1.1));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::muted).name()));
    title->addWidget(caption);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("mixName"));
    name_->setPlaceholderText(QStringLiteral("Mix name"));
    name_->setFrame(false);
    // Typing starts with a click; opening the editor leaves the keys to the transport.
    name_->setFocusPolicy(Qt::ClickFocus);
    name_->setFont(QVFonts::system(15, QFont::DemiBold));
    name_->setMaximumWidth(kNameMaxWidth);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1; }")
                             .arg(toQColor(QVColor::text).name()));
    name_->setToolTip(QStringLiteral(
        "Bounce / mix name — click to rename. Click timeline, then Space = play/pause."));
    // QLineEdit has no signal for gaining focus, so eventFilter() watches its focus events.
    name_->installEventFilter(this);
    title->addWidget(name_);
    row->addLayout(title, 1);
    row->addStretch(1);

    status_ = new ElidedLabel(this);
    status_->setFont(QVFonts::system(11));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::footerChip).name()));
    row->addWidget(status_, 0, Qt::AlignVCenter);

    // Created without a text; refreshUndo() sets it from the document's undo title.
    undo_ = makeBarButton(QString(), {}, BarButtonSize::small, QStringLiteral("Ctrl+Z — undo Audio Editor + document"),
                          this);
    history_ = makeBarButton(QStringLiteral("History…"), {}, BarButtonSize::small,
                             QStringLiteral("Ctrl+Alt+Shift+Z — full undo History for the app"), this);
    close_ = makeBarButton(QStringLiteral("Close"), {}, BarButtonSize::regular,
                           QStringLiteral("Close — mix → project Audio Editor/ + show; frees preview RAM. Space "
                                          "stops playback."),
                           this);
    for (QPushButton* b : {undo_, history_, close_}) row->addWidget(b, 0, Qt::AlignVCenter);

    // textEdited fires for the operator's edits but not for setText(), so a name written by
    // refresh() doesn't come back as a rename.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { actions_.renameMix(text.toStdString()); });
    // Enter only drops the focus, as the name was stored with each edit. The resulting FocusOut
    // reaches eventFilter(), which reports that typing has ended.
    connect(name_, &QLineEdit::returnPressed, name_, &QWidget::clearFocus);
    connect(undo_, &QPushButton::clicked, this, [this] { actions_.undo(); });
    connect(history_, &QPushButton::clicked, this, [this] { actions_.showUndoHistory(); });
    connect(close_, &QPushButton::clicked, this, [this] { actions_.close(); });

    ShowDocument& document = state_.store.document;
    connect(&document, &ShowDocument::undoMenuTitleChanged, this, &MiniDawHeaderBar::refreshUndo);
    connect(&document, &ShowDocument::canUndoChanged, this, &MiniDawHeaderBar::refreshUndo);
    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawHeaderBar::refresh);
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawHeaderBar::refresh);
    refresh();
    refreshUndo();
}

// Runs after each edit too, because a rename changes the state. Comparing first matters then:
// setText() would throw the cursor to the end of the field, so a letter typed in the middle of a
// name would move it away.
void MiniDawHeaderBar::refresh() {
    const QString name = QString::fromStdString(state_.session().name);
    // The operator's typing is the session's name already; only outside changes (undo, load) rewrite it.
    if (name_->text() != name) name_->setText(name);
    // Space or a click on the timeline ends typing through the state.
    if (!state_.mixNameFocused && name_->hasFocus()) name_->clearFocus();
    status_->setFullText(QString::fromStdString(state_.statusLocal));
}

// Title and availability have separate signals; reading both on either one keeps the button's text
// and its enabled state in step.
void MiniDawHeaderBar::refreshUndo() {
    const ShowDocument& document = state_.store.document;
    undo_->setText(QString::fromStdString(document.undoMenuTitle()));
    undo_->setEnabled(document.canUndo());
}

// Passes focus changes on and consumes nothing: the base class returns false, so the field still
// handles the event itself.
bool MiniDawHeaderBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == name_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        actions_.setMixNameFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::audioeditor
