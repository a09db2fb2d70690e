/*
 * Builds the audio editor as one column of painted bands around a single editor state. The
 * constructor copies the session out of the document, hands it to the state together with the
 * preview, and then lets the factories in the parts fill the bands, so the bar widgets work on
 * that same state. Changes come back through the state's signal: the bottom chrome rebuilds when
 * its token has moved, and the window opens or closes its sheets to match their flags. Showing the
 * window starts the editor with appear(); the end of the dialog around it or the destructor,
 * whichever comes first, stops it with disappear().
 */
#include "audio_editor/views/MiniDawWindow.h"

#include "audio_editor/AudioEditorWindowFit.h"
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/MiniDawWarmUps.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/MiniDawBounceSheet.h"
#include "audio_editor/views/MiniDawTimelineArea.h"
#include "shell/ShowKeymap.h"
#include "shell/panels/UndoHistoryPanel.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/document/ShowDocument.h"
#include "store/core/MiniDawPreview.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qv::audioeditor {

namespace {

using EditorSheet = ShellState::Sheet;


/// A band with its own ground colour.
class WindowBand : public QWidget {
public:
    WindowBand(QColor ground, QWidget* parent) : QWidget(parent), ground_(ground) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ground_); }

private:
    QColor ground_;
};

// A separator is just a band one pixel high; the column it is added to gives it its width.
QWidget* ruleLine(double opacity, QWidget* parent) {
    auto* line = new WindowBand(tone(QVColor::border, opacity), parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// ---- Processor header bar

ProcessorHeaderBar::ProcessorHeaderBar(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent)
    : QWidget(parent), state_(state) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(30);
    if (parts.processorLabel) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        label_ = parts.processorLabel(state_, this);
        // The label covers the whole bar, so without this it would take the clicks that
        // mouseReleaseEvent needs to open and close the strip.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label_);
    }
    refresh();
}

// Brings the tooltip in line with the strip's state and schedules a repaint; the arrow and the
// Hide or Show text are read from the state while painting.
void ProcessorHeaderBar::refresh() {
    setToolTip(state_.processorExpanded ? QStringLiteral("Hide processor \u2014 larger channel rows")
                                        : QStringLiteral("Show processor \u2014 slightly shorter rows so export stays visible"));
    update();
}

void ProcessorHeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tone(QVColor::panel, 0.95));
    // With a label row from the parts, only the ground is painted here; drawing on would put a
    // second text beneath the label.
    if (label_) return;
    // Without the bar's own label row: what it does, in a few words.
    QString channel;
    // The name stays empty when no track matches the selection, and the dot before it is then left
    // out too.
    for (const auto& track : state_.session().tracks)
        if (state_.selectedTrackId == track.id) channel = QString::fromStdString(track.name);
    const QRect inner = rect().adjusted(14, 0, -14, 0);
    p.setPen(tone(QVColor::text));
    p.setFont(QVFonts::system(11, QFont::DemiBold));
    QString left = (state_.processorExpanded ? QStringLiteral("\u25be  ") : QStringLiteral("\u25b8  ")) +
                   QStringLiteral("Processor");
    if (!channel.isEmpty()) left += QStringLiteral("  \u00b7  ") + channel;
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, left);
    p.setPen(tone(QVColor::muted));
    p.setFont(QVFonts::system(11));
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter,
               state_.processorExpanded ? QStringLiteral("Hide") : QStringLiteral("Show"));
}

void ProcessorHeaderBar::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the bar is ignored, so a press can still be called off by dragging away
    // before letting go.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    state_.processorExpanded = !state_.processorExpanded;
    state_.touch();
    // The bar refreshes itself here, so its tooltip and arrow follow the click without waiting for
    // the chrome to rebuild.
    refresh();
}

// ---- Bottom chrome

MiniDawBottomChrome::MiniDawBottomChrome(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ruleLine(0.22, this));
    bar_ = new ProcessorHeaderBar(state_, parts_, this);
    column->addWidget(bar_);
    strip_ = new WindowBand(tone(QVColor::panel, 0.92), this);
    strip_->setFixedHeight(218);
    auto* stripLayout = new QVBoxLayout(strip_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(strip_);
    column->addWidget(ruleLine(0.22, this));
    export_ = new WindowBand(tone(QVColor::panelElevated), this);
    exportRow_ = new QHBoxLayout(export_);
    exportRow_->setContentsMargins(14, 6, 14, 6);
    exportRow_->setSpacing(10);
    export_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(export_);
    // The state reports every kind of change through this one signal, so the slot checks the token
    // before it does any work.
    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawBottomChrome::refreshIfChanged);
    rebuild();
}

// Rebuilding destroys the widgets in the strip and the export row, along with whatever they hold,
// so it is skipped while the token is the one last built for.
void MiniDawBottomChrome::refreshIfChanged() {
    if (state_.bottomChromeToken() != token_) rebuild();
}

void MiniDawBottomChrome::rebuild() {
    // The token is stored with the build it belongs to; refreshIfChanged compares later tokens
    // with it.
    token_ = state_.bottomChromeToken();
    ++rebuilds_;
    bar_->refresh();
    strip_->setVisible(state_.processorExpanded);
    // The strip and the export bar are made afresh: they show the session as it is now.
    auto* stripLayout = static_cast<QVBoxLayout*>(strip_->layout());
    // takeAt hands over the layout item but not its widget, which remains a child of the strip, so
    // both have to be deleted. For a stretch, widget() is null and the delete does nothing.
    while (QLayoutItem* item = stripLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    while (QLayoutItem* item = exportRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The strip's content exists only while the strip is open. Closing it removes the widget here,
    // and opening it again makes a new one from the current state.
    if (parts_.inspectorStrip && state_.processorExpanded) stripLayout->addWidget(parts_.inspectorStrip(state_, strip_));
    if (parts_.exportBar) {
        exportRow_->addWidget(parts_.exportBar(state_, export_), 1, Qt::AlignVCenter);
    } else {
        exportRow_->addStretch(1);
    }
}

// ---- Window

MiniDawWindow::MiniDawWindow(MiniDawEditorState::Store store, std::unique_ptr<MiniDawPreview> preview,
                             MiniDawWindowParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    // The editor works on its own session value, filled up by ensureFourTracks() before the state
    // takes it over, so the widgets made below already find those tracks.
    MiniDawSession session = store.document.miniDawSession();
    session.ensureFourTracks();
    // This has to come before the bands: the factories, the timeline and the bottom chrome are all
    // given a reference to this object.
    state_ = std::make_unique<MiniDawEditorState>(store, std::move(preview), std::move(session));
    setObjectName(QStringLiteral("audioEditor"));
    QPalette text = palette();
    text.setColor(QPalette::WindowText, tone(QVColor::text));
    text.setColor(QPalette::Text, tone(QVColor::text));
    setPalette(text);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new WindowBand(tone(QVColor::panel), this);
    headerSlot_ = new QHBoxLayout(header);
    headerSlot_->setContentsMargins(14, 8, 14, 8);
    headerSlot_->setSpacing(12);
    if (parts_.headerBar) headerSlot_->addWidget(parts_.headerBar(*state_, header), 1, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(ruleLine(0.35, this));

    auto* transport = new WindowBand(tone(QVColor::panelElevated, 0.55), this);
    transportSlot_ = new QVBoxLayout(transport);
    transportSlot_->setContentsMargins(14, 8, 14, 8);
    transportSlot_->setSpacing(6);
    if (parts_.transportBar) transportSlot_->addWidget(parts_.transportBar(*state_, transport));
    column->addWidget(transport);
    column->addWidget(ruleLine(0.25, this));

    timeline_ = new MiniDawTimelineArea(*state_, parts_, this);
    column->addWidget(timeline_, 1);
    bottom_ = new MiniDawBottomChrome(*state_, parts_, this);
    column->addWidget(bottom_);

    // The hidden shortcuts, active while the editor shows.
    const std::pair<QKeySequence, MiniDawWindowParts::Command*> shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F), &parts_.findCommand},
        {QKeySequence(Qt::CTRL | Qt::Key_C), &parts_.copySelectedClip},
        {QKeySequence(Qt::CTRL | Qt::Key_X), &parts_.cutSelectedClip},
        {QKeySequence(Qt::CTRL | Qt::Key_V), &parts_.pasteClipboardAtPlayhead},
        {QKeySequence(Qt::CTRL | Qt::Key_D), &parts_.duplicateSelectedAtTrackEnd},
    };
    for (const auto& [keys, command] : shortcuts) {
        // A command that was not supplied gets no shortcut at all, so its key combination is not
        // taken up by the editor.
        if (!*command) continue;
        auto* shortcut = new QShortcut(keys, this);
        // The keys work only while the focus is in the editor or one of its children, so Ctrl+C
        // elsewhere in the application keeps its own meaning.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The lambda holds a pointer into parts_, not into the local table, so it stays valid for
        // as long as the window does.
        connect(shortcut, &QShortcut::activated, this, [this, command] { (*command)(*state_); });
    }

    // The history's flags live in the shell and the other two sheets' flags in the editor state,
    // so both signals lead to the same comparison.
    connect(&store.shell, &ShellState::shownChanged, this, &MiniDawWindow::syncSheets);
    connect(state_.get(), &MiniDawEditorState::changed, this, &MiniDawWindow::syncSheets);

    // What opening the editor asks of its widgets, in the order the state runs it.
    auto& hooks = state_->layout;
    // The hooks capture the window itself. That holds because the window owns the state, so the
    // hooks cannot outlive it.
    hooks.syncTrackHeights = [this](double laneHeight) { audioeditor::syncTrackHeights(*state_, laneHeight); };
    hooks.installKeyMonitor = [this] { installKeyMonitor(); };
    hooks.isTypingInTextField = [] { return ShowKeymap::isTypingInTextField(); };
    hooks.dropTextFocus = [] {
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    };
    hooks.warmWaveformOverviews = [this] { warmWaveformOverviews(); };
    hooks.warmPreviewMedia = [this] { warmPreviewMedia(); };
}

MiniDawWindow::~MiniDawWindow() {
    // This is skipped when the dialog around the editor has already finished and stopped the
    // state, so disappear() is not run a second time. The flag goes down first, which keeps
    // syncSheets from opening a sheet while the state shuts down.
    if (appeared_) {
        appeared_ = false;
        state_->disappear();
    }
    // The widgets read the state; they go first.
    for (QDialog* sheet : {history_.data(), fade_.data(), bounce_.data()}) delete sheet;
    // Left to the base class, the children would be destroyed only after the members, and so after
    // the state they refer to.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void MiniDawWindow::showEvent(QShowEvent*) {
    // Show events also arrive when a hidden window comes back; the editor starts only on the first
    // one since it last closed.
    if (appeared_) return;
    appeared_ = true;
    // The sheet that holds the editor closes it, and opens over its host's content area.
    if (auto* sheet = qobject_cast<QDialog*>(window()); sheet && sheet != static_cast<QWidget*>(this)) {
        // A sheet without a parent has no host window to be fitted over, so null is passed for it.
        AudioEditorChrome::fitOnFirstShow(*sheet, sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr);
        connect(sheet, &QDialog::finished, this, [this] {
            // Together with the same test in the destructor this gives one disappear() for each
            // appear(), even if finished arrives again.
            if (!appeared_) return;
            appeared_ = false;
            state_->disappear();
        });
    }
    // By now the flag is up and the sheet is fitted, so a change signalled while the editor starts
    // can already open its sheets.
    state_->appear();
}

void MiniDawWindow::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), tone(QVColor::appBg)); }

// Replaces the two filters, deleting the old ones first so that no event passes through two of the
// same kind. The key filter is made last, and Qt runs the filter installed last before the earlier
// ones. Without a factory the pointer is simply null.
void MiniDawWindow::installKeyMonitor() {
    delete state_->keyMonitor.data();
    delete state_->scrollMonitor.data();
    state_->scrollMonitor = parts_.scrollMonitor ? parts_.scrollMonitor(*state_) : nullptr;
    state_->keyMonitor = parts_.keyMonitor ? parts_.keyMonitor(*state_) : nullptr;
}

OverviewWarmup* MiniDawWindow::warmWaveformOverviews() { return audioeditor::warmWaveformOverviews(*state_); }

void MiniDawWindow::warmPreviewMedia() { audioeditor::warmPreviewMedia(*state_); }

QDialog* MiniDawWindow::makeSheet(QWidget* content, const QString& title, bool MiniDawEditorState::*flag) {
    auto* sheet = new QDialog(this);
    sheet->setWindowTitle(title);
    // The dialog deletes itself on closing, which clears the QPointer that holds it; an empty
    // pointer is how syncSheets knows that it may open the sheet again.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The contents are created without a parent; from here on the sheet owns them and they go with
    // it.
    content->setParent(sheet);
    layout->addWidget(content);
    // However the sheet closes, its flag goes down.
    if (flag) {
        connect(sheet, &QDialog::finished, this, [this, flag] {
            // Ends the round trip. Closing by hand lowers the flag and touches the state; if that
            // leads back to syncSheets while the sheet still exists, it rejects the sheet once
            // more, and this second pass finds the flag down and stops.
            if (!((*state_).*flag)) return;
            (*state_).*flag = false;
            state_->touch();
        });
    }
    return sheet;
}

// Compares what the flags ask for with the sheets that exist, and acts only on a difference, so it
// can run on every signal. A flag that is up without a sheet opens one; a sheet whose flag is down
// is rejected, and its finished handler does the rest.
void MiniDawWindow::syncSheets() {
    MiniDawEditorState& state = *state_;
    ShellState& shell = state.store.shell;
    // The history: while both flags are up; closing it lowers the history flag.
    const bool wantHistory = appeared_ && shell.isShown(EditorSheet::showUndoHistory) && shell.isShown(EditorSheet::showMiniDaw);
    if (wantHistory && !history_) {
        // No flag is passed to makeSheet, since the history's flag belongs to the shell and not to
        // the editor state; the handler below lowers it.
        history_ = makeSheet(new UndoHistoryPanel(state.store.document, shell), QStringLiteral("History"));
        history_->resize(440, 480);
        connect(history_, &QDialog::finished, this, [&shell] {
            // When the editor's own flag falls first, the history is rejected with its flag still
            // up, and it is lowered here so that the history does not return with the next
            // opening. When the history flag fell first, there is nothing left to do.
            if (shell.isShown(EditorSheet::showUndoHistory)) shell.setShown(EditorSheet::showUndoHistory, false);
        });
        shell::WindowQuestion::open(*history_, this);
    } else if (!wantHistory && history_) {
        history_->reject();
    }

    if (state.showFadePrompt && !fade_ && appeared_) {
        auto* content = new WindowBand(tone(QVColor::panel), nullptr);
        content->setFixedWidth(560);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        if (parts_.fadePrompt) {
            column->addWidget(parts_.fadePrompt(state, content));
        } else {
            // Without its fields the prompt still has a way out.
            auto* close = new QPushButton(QStringLiteral("Close"), content);
            // fade_ is read at the time of the click; it is still empty here, because the sheet is
            // only made further down.
            connect(close, &QPushButton::clicked, content, [this] { fade_->reject(); });
            column->addWidget(close, 0, Qt::AlignRight);
        }
        fade_ = makeSheet(content, QStringLiteral("Fade"), &MiniDawEditorState::showFadePrompt);
        shell::WindowQuestion::open(*fade_, this);
    } else if (!state.showFadePrompt && fade_) {
        fade_->reject();
    }

    if (state.showBouncePrompt && !bounce_ && appeared_) {
        auto* content = new MiniDawBounceSheet(state, parts_);
        bounce_ = makeSheet(content, QStringLiteral("Bounce Settings"), &MiniDawEditorState::showBouncePrompt);
        // Accepting ends the dialog through finished just as rejecting does, so the bounce flag is
        // lowered on this way out as well.
        connect(content, &MiniDawBounceSheet::done, bounce_.data(), &QDialog::accept);
        shell::WindowQuestion::open(*bounce_, this);
    } else if (!state.showBouncePrompt && bounce_) {
        bounce_->reject();
    }
}

} // namespace qv::audioeditor
