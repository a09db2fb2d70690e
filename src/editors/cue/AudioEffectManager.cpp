/*
 * Builds the Cue Editor sheet and keeps its widgets in step with a CueEditorModel that holds the
 * working copy of the pad. Control travels in a circle: buttons, fields and keys call the model,
 * the model signals a change, and refresh() copies its state back into the widgets. The
 * constructor lays out the header, two columns and footer with placeholders, which setTrimPanel
 * and setTabPage later swap for the real panels. The level meter stands outside that circle and is
 * polled from the live sound by a timer.
 */
#include "editors/cue/AudioEffectManager.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editors/cue/EditorBlocks.h"
#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/HorizontalVU.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"

namespace qv {

namespace {

// Fixed colours of this sheet; the other colours here come from QVColor or are plain white and
// transparent.
const QColor kHeaderGround{58, 66, 84};
const QColor kChipOff{61, 74, 99};
constexpr double kMeterPeriod = 0.15;
constexpr int kMeterSegments = 24;

using themed::qs;

/// The 0.18 s ease-in-out of the rename fields coming and going.
MotionCurve renameCurve() { return {180, QEasingCurve(QEasingCurve::InOutQuad)}; }

/// A plain white chip on a 4 pt ground: lit in the mode colour, else a neutral slate.
QVButton* chip(const QString& title, bool canLight, QWidget* parent) {
    auto* b = new QVButton(title, parent);
    b->setLabelFont(QVFonts::system(10, QFont::DemiBold));
    b->setPadding({8, 6, 8, 6});
    // The on look set below needs a checked button, so a chip that is not checkable keeps its off
    // look however often it is clicked.
    b->setCheckable(canLight);
    b->setFocusPolicy(Qt::NoFocus);
    b->setLook({Qt::white, kChipOff, Qt::transparent, 4});
    b->setOnLook({Qt::white, toQColor(QVColor::modeOn), Qt::transparent, 4});
    return b;
}

/// A bordered button of the sheet's footer and header.
QVButton* bordered(const QString& title, QWidget* parent, bool prominent = false) {
    auto* b = new QVButton(title, parent);
    b->setLabelFont(QVFonts::system(12, prominent ? QFont::DemiBold : QFont::Normal));
    b->setPadding({12, 5, 12, 5});
    // A click here leaves the keyboard focus where it was, for example in a title field. That is
    // why Save has to clear the focus itself.
    b->setFocusPolicy(Qt::NoFocus);
    if (prominent)
        b->setLook({Qt::white, toQColor(QVColor::accent), Qt::transparent, 6});
    else
        b->setLook({toQColor(QVColor::text), toQColor(QVColor::panelElevated), toQColor(QVColor::border), 6});
    return b;
}

/// The header's slate ground.
class HeaderBar : public RoundedPanel {
public:
    explicit HeaderBar(QWidget* parent) : RoundedPanel(kHeaderGround, std::nullopt, 6, parent) {}
};

/// The title of the box a tab page is framed in; none for the pages that bring their own boxes.
const char* boxTitle(AEMRightTab tab) {
    // A null result tells setTabPage to place the page without a frame. The titles are narrow
    // strings with a non-ASCII dot, which setTabPage decodes as UTF-8.
    switch (tab) {
    case AEMRightTab::eq: return "Equalizer \u00b7 15-band";
    case AEMRightTab::image: return "Channel \u00b7 Imaging";
    case AEMRightTab::dynamics: return "Dynamics \u00b7 Cleanup";
    case AEMRightTab::midi: return "MIDI";
    case AEMRightTab::video: return "Video surface";
    case AEMRightTab::fx: break;
    }
    return nullptr;
}

} // namespace

// The model is made in the initializer list because everything built below connects to it or reads
// from it. The order of the body matters too: the footer creates save_ before the Return shortcuts
// connect to it, and all widgets exist before the first refresh().
AudioEffectManager::AudioEffectManager(CueEditorStore store, SoundButton pad, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<CueEditorModel>(store, std::move(pad))) {
    setObjectName(QStringLiteral("cueEditor"));
    // Starts from the current palette, so roles not set here keep their colours. Child widgets
    // inherit the result unless they set their own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(QVColor::appBg));
    palette.setColor(QPalette::WindowText, toQColor(QVColor::text));
    palette.setColor(QPalette::Text, toQColor(QVColor::text));
    palette.setColor(QPalette::Base, toQColor(QVColor::panel));
    // Standard buttons of the pages take the sheet's dark look too.
    palette.setColor(QPalette::Button, toQColor(QVColor::panelElevated));
    palette.setColor(QPalette::ButtonText, toQColor(QVColor::text));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    // Both columns get stretch 1 and share the width. The left one is aligned to the top and keeps
    // its own height, while the right one fills the full height.
    main->addWidget(buildLeftColumn(), 1, Qt::AlignTop);
    main->addWidget(buildRightColumn(), 1);
    column->addLayout(main, 1);
    column->addWidget(buildFooter());

    // Escape cancels, wherever the focus is in the sheet's window (Cancel asks before changes go); Return
    // saves (a field being typed in commits first).
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelKey->setContext(Qt::WindowShortcut);
    connect(cancelKey, &QShortcut::activated, this, [this] { model_->cancel(); });
    // Return and the keypad's Enter are different keys in Qt, so each gets a shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* saveKey = new QShortcut(QKeySequence(key), this);
        // Narrower than Escape: Return saves while the focus is in this sheet or one of its
        // children, not elsewhere in the window.
        saveKey->setContext(Qt::WidgetWithChildrenShortcut);
        // Goes through the button's click and not straight to the model, so the keys also take the
        // step that clears the focus.
        connect(saveKey, &QShortcut::activated, save_, &QAbstractButton::click);
    }

    connect(model_.get(), &CueEditorModel::changed, this, &AudioEffectManager::refresh);
    // Levels are polled on each tick, apart from the model's change signal. The returned handle is
    // kept so that the destructor can end the ticks, whose callback uses both model_ and meter_.
    meterTimer_ = model_->store().services.every(kMeterPeriod, [this] {
        const LiveSound& live = model_->store().live();
        meter_->setLevels(live.levelL(), live.levelR());
    });
    // Called once the change signal is connected, so a change made here already reaches the
    // widgets. The refresh() after it fills them even if nothing was signalled.
    model_->appear();
    refresh();
}

AudioEffectManager::~AudioEffectManager() {
    meterTimer_.reset(); // before the meter goes
}

// ---- Building

QWidget* AudioEffectManager::buildHeader() {
    // The bar holds the symbol, the title area and the rename button. Of these the title area has
    // the stretch and takes the spare width.
    auto* bar = new HeaderBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel(bar);
    symbol->setPixmap(ShellIcons::pixmap("music.note", toQColor(QVColor::muted), 16, QFont::Normal,
                                         devicePixelRatioF()));
    row->addWidget(symbol);

    // Page 0 is the header line and page 1 the rename fields. refresh() selects them by these
    // numbers, so the order of the two addWidget calls must stay.
    titleArea_ = new QStackedWidget(bar);
    titleArea_->setMinimumHeight(28);
    headerLine_ = editorLabel({}, QVFonts::system(15, QFont::DemiBold), toQColor(QVColor::text), titleArea_,
                              Qt::AlignLeft | Qt::AlignVCenter);
    // Pad titles are free text; without this a title such as <b>Intro</b> would be read as rich
    // text and lose its tags.
    headerLine_->setTextFormat(Qt::PlainText);
    titleArea_->addWidget(headerLine_);
    renameFields_ = new QWidget(titleArea_);
    auto* fields = new QHBoxLayout(renameFields_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    titleField_ = new QLineEdit(renameFields_);
    titleField_->setPlaceholderText(QStringLiteral("Title"));
    titleField_->setFont(QVFonts::system(13, QFont::DemiBold));
    subtitleField_ = new QLineEdit(renameFields_);
    subtitleField_->setPlaceholderText(QStringLiteral("Subtitle"));
    subtitleField_->setFont(QVFonts::system(12));
    fields->addWidget(titleField_, 1);
    fields->addWidget(subtitleField_, 1);
    titleArea_->addWidget(renameFields_);
    // Typing edits the working copy only; it reaches the show with Save or Play.
    connect(titleField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires for typing but not for setText, so refresh() can fill the field without
        // causing another edit.
        model_->edit([&](SoundButton& b) { b.title = text.toStdString(); }, CueEditorModel::Push::none);
    });
    connect(subtitleField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->edit([&](SoundButton& b) { b.subtitle = text.toStdString(); }, CueEditorModel::Push::none);
    });
    row->addWidget(titleArea_, 1);

    rename_ = new QVButton(QStringLiteral("Rename"), bar);
    rename_->setLabelFont(QVFonts::system(11, QFont::DemiBold));
    rename_->setPadding({10, 5, 10, 5});
    rename_->setSpacing(5);
    rename_->setFocusPolicy(Qt::NoFocus);
    rename_->setLook({toQColor(QVColor::text), toQColor(QVColor::panelElevated), toQColor(QVColor::border), 6});
    // The button changes the model's renaming flag; its own label and the visible form follow in
    // refresh().
    connect(rename_, &QAbstractButton::clicked, this, &AudioEffectManager::flipRenaming);
    row->addWidget(rename_);
    return bar;
}

QWidget* AudioEffectManager::buildLeftColumn() {
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* playback = groupBox(QStringLiteral("Playback Controls"), nullptr, left);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The positions in transport_ and loopChips_ are fixed here and read again by control(), so a
    // change of order has to be made in both places.
    transport_[0] = transportBtn(toQColor(QVColor::playlist), [this] { model_->play(); }, "play.fill", playback);
    transport_[1] = transportBtn(toQColor(QVColor::btnStop), [this] { model_->stop(); }, "stop.fill", playback);
    transport_[2] = transportBtn(toQColor(QVColor::btnPause), [this] { model_->pause(); }, "pause.fill", playback);
    transport_[0]->setToolTip(QStringLiteral("Play"));
    transport_[1]->setToolTip(QStringLiteral("Stop"));
    transport_[2]->setToolTip(QStringLiteral("Pause"));
    for (QAbstractButton* b : transport_)
        row->addWidget(b);
    // Only "Loop Selection" lights (with the pad's loop); the other two are never lit.
    loopChips_[0] = chip(QStringLiteral("Loop Selection"), true, playback);
    loopChips_[1] = chip(QStringLiteral("Loop Start (3s)"), false, playback);
    loopChips_[2] = chip(QStringLiteral("Loop End (3s)"), false, playback);
    // Qt flips the chip's checked state on the click itself, before this handler runs; the next
    // refresh() sets it again from the pad's loop.
    connect(loopChips_[0], &QAbstractButton::clicked, this, [this] { model_->toggleLoopSelection(); });
    connect(loopChips_[1], &QAbstractButton::clicked, this, [this] { model_->loopStart(); });
    connect(loopChips_[2], &QAbstractButton::clicked, this, [this] { model_->loopEnd(); });
    for (QVButton* c : loopChips_)
        row->addWidget(c);
    row->addStretch(1);
    playback->content()->addLayout(row);
    column->addWidget(playback);

    trimBox_ = groupBox(QStringLiteral("Trim \u00b7 Fades"), nullptr, left);
    trimSlot_ = new QWidget(trimBox_);
    // Stands in for the trim panel and reserves its room until setTrimPanel replaces it. The
    // minimum height belongs to the placeholder and goes away with it.
    trimSlot_->setMinimumHeight(300);
    trimBox_->content()->addWidget(trimSlot_);
    column->addWidget(trimBox_);

    auto* vu = groupBox(QStringLiteral("VU Meter"), nullptr, left);
    meter_ = new HorizontalVU(kMeterSegments, vu);
    meter_->setFixedHeight(48);
    vu->content()->addWidget(meter_);
    column->addWidget(vu);
    return left;
}

QWidget* AudioEffectManager::buildRightColumn() {
    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The picker's options follow the order of kAEMRightTabs, and a chosen index is looked up in
    // that array. Elsewhere a tab's enum value is used directly as the index, so the array must
    // list the tabs in the order of their enum values.
    QStringList labels;
    for (const AEMRightTab tab : kAEMRightTabs)
        labels << qs(std::string(rawValue(tab)));
    tabs_ = new SegmentedPicker(labels, 11, 10, right);
    connect(tabs_, &SegmentedPicker::chosen, this, [this](int index) {
        model_->setRightTab(kAEMRightTabs[std::size_t(index)]);
    });
    column->addWidget(tabs_);

    // All six areas stay built; switching shows one at once, never animated, and keeps every page's state.
    tabArea_ = new QStackedWidget(right);
    // One empty widget per tab gives the stack its full set of positions from the start, so the
    // pages can be set in any order and a tab without a page shows an empty area.
    for (const AEMRightTab tab : kAEMRightTabs) {
        auto* placeholder = new QWidget(tabArea_);
        pages_[std::size_t(tab)] = placeholder;
        tabArea_->addWidget(placeholder);
    }
    column->addWidget(tabArea_, 1);
    return right;
}

QWidget* AudioEffectManager::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    resetCue_ = bordered(QStringLiteral("Reset Cue"), footer);
    cancel_ = bordered(QStringLiteral("Cancel"), footer);
    // Marked prominent, which gives it the accent ground and heavier lettering among the three
    // buttons.
    save_ = bordered(QStringLiteral("Save"), footer, true);
    cancel_->setToolTip(QStringLiteral("Escape"));
    save_->setToolTip(QStringLiteral("Return"));
    connect(resetCue_, &QAbstractButton::clicked, this, [this] { model_->resetCue(); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { model_->cancel(); });
    connect(save_, &QAbstractButton::clicked, this, [this] {
        // A field being typed in commits before the copy is written.
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
        // Comes after the focus was cleared, since a line edit reports its editing as finished
        // when it loses the focus and a page may write its value to the model at that point.
        model_->save();
    });
    row->addWidget(resetCue_);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(save_);
    return footer;
}

// The window's close event goes to the window and not to this child, so the sheet listens in
// through an event filter. It is installed on show because the sheet may not yet be inside its
// final window when it is constructed.
void AudioEffectManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() != this) window()->installEventFilter(this); // again on a later show: it is not doubled
}

bool AudioEffectManager::eventFilter(QObject* watched, QEvent* event) {
    // With unsaved changes the close is refused and handed to the model's cancel(), the same path
    // as Escape and the Cancel button. Returning true keeps the window from handling the event
    // itself. Without changes the event passes on and the window closes as usual.
    if (watched == window() && event->type() == QEvent::Close && model_->hasUnsavedChanges()) {
        event->ignore();
        model_->cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Hooks

void AudioEffectManager::setTabPage(AEMRightTab tab, QWidget* page) {
    // The enum value is the page's position in the stack, so the new area must end up at exactly
    // this index.
    const auto i = std::size_t(tab);
    QWidget* body = page;
    if (const char* title = boxTitle(tab)) body = groupBox(QString::fromUtf8(title), page);
    // Top-aligned: a short page keeps its own height instead of spreading over the area.
    auto* area = new QWidget(tabArea_);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    column->addStretch(1);
    QWidget* old = tabArea_->widget(int(i));
    // The new area goes in before the old one leaves. For index 2 of six, the old page moves to 3
    // and the stack briefly holds seven; removing the old page brings the later ones back to their
    // places.
    tabArea_->insertWidget(int(i), area);
    tabArea_->removeWidget(old);
    // removeWidget takes the page out of the stack but does not delete it, so it is deleted here.
    old->deleteLater();
    // Keeps the page itself, not the area or box around it.
    pages_[i] = page;
    // Inserting and removing can shift the stack's current index, so it is set again from the
    // model.
    tabArea_->setCurrentIndex(int(model_->rightTab()));
}

void AudioEffectManager::setTrimPanel(QWidget* panel) {
    delete trimBox_->content()->replaceWidget(trimSlot_, panel); // the slot's layout item is handed back
    trimSlot_->deleteLater();
    // Remembers the panel as the new slot, so a later call replaces this panel in the same place.
    trimSlot_ = panel;
}

// ---- Showing the model

QString AudioEffectManager::headerLine(const SoundButton& pad) {
    // The title decides alone: a pad with a subtitle but no title still reads "Empty pad". Title
    // "Rain" with subtitle "Act 1" gives both, joined by a dash.
    if (pad.title.empty()) return QStringLiteral("Empty pad");
    if (pad.subtitle.empty()) return qs(pad.title);
    return qs(pad.title) + QStringLiteral(" \u2014 ") + qs(pad.subtitle);
}

// Copies the model into the widgets and writes nothing back. It runs on every change signal, so
// each part below has to be harmless when its value has not changed.
void AudioEffectManager::refresh() {
    const CueEditorModel& m = *model_;
    const SoundButton& pad = m.button();
    headerLine_->setText(headerLine(pad));
    for (QLineEdit* field : {titleField_, subtitleField_}) {
        const QString text = qs(field == titleField_ ? pad.title : pad.subtitle);
        // Skipping equal text also matters for the cursor, which setText would move to the end of
        // the field.
        if (field->hasFocus() || field->text() == text) continue; // what is being typed stays
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
    const bool renaming = m.renamingCue();
    rename_->setText(renaming ? QStringLiteral("Done") : QStringLiteral("Rename"));
    rename_->setSymbol(renaming ? "checkmark" : "pencil", 11, QFont::DemiBold);
    rename_->setToolTip(renaming ? QStringLiteral("Hide rename fields") : QStringLiteral("Edit pad title and subtitle"));
    // The fade starts only when the form really changes. Other refreshes that arrive during a
    // fade, or the first one with renaming off, leave it alone.
    if (titleArea_->currentIndex() != (renaming ? 1 : 0)) {
        titleArea_->setCurrentIndex(renaming ? 1 : 0);
        // The two forms cross-fade: the one coming in fades up from clear.
        QWidget* shown = titleArea_->currentWidget();
        auto* fade = new QGraphicsOpacityEffect(shown);
        // Starts clear so that the form does not flash at full strength before the first step of
        // the animation.
        fade->setOpacity(0);
        // The widget takes ownership of the effect and deletes any earlier one.
        shown->setGraphicsEffect(fade);
        // The animation callbacks outlive this call, so they hold a guarded pointer that turns
        // null if the form is destroyed first.
        QPointer<QWidget> guard(shown);
        QVMotion::animateValue(
            shown, 0.0, 1.0, renameCurve(),
            [guard](const QVariant& v) {
                // Looks the effect up at each step instead of keeping a pointer to it, because the
                // widget owns it and may have replaced or dropped it.
                if (guard)
                    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(guard->graphicsEffect()))
                        e->setOpacity(v.toDouble());
            },
            [guard] {
                // Removing the effect deletes it and lets the form paint directly again, without
                // the detour through an offscreen image.
                if (guard) guard->setGraphicsEffect(nullptr);
            });
    }
    {
        const QSignalBlocker quiet(loopChips_[0]);
        loopChips_[0]->setChecked(pad.loop);
    }
    tabs_->setCurrent(int(m.rightTab()));
    // Also covers tab changes that did not come from the picker, since both the picker and the
    // stack follow the model's tab.
    if (tabArea_->currentIndex() != int(m.rightTab())) tabArea_->setCurrentIndex(int(m.rightTab()));
}

// Touches no widget itself; the label, symbol and form change once the model signals and refresh()
// runs.
void AudioEffectManager::flipRenaming() { model_->setRenamingCue(!model_->renamingCue()); }

// Gives outside code a button by its role, so that it need not know the arrays or members behind
// it. The sheet keeps ownership.
QAbstractButton* AudioEffectManager::control(Control which) const {
    switch (which) {
    case Control::play: return transport_[0];
    case Control::stop: return transport_[1];
    case Control::pause: return transport_[2];
    case Control::loopSelection: return loopChips_[0];
    case Control::loopStart: return loopChips_[1];
    case Control::loopEnd: return loopChips_[2];
    case Control::rename: return rename_;
    case Control::resetCue: return resetCue_;
    case Control::cancel: return cancel_;
    case Control::save: return save_;
    }
    // Reached only for a value outside the listed roles.
    return nullptr;
}

QAbstractButton* AudioEffectManager::tabButton(AEMRightTab tab) const { return tabs_->option(int(tab)); }

QString AudioEffectManager::headerText() const { return headerLine_->text(); }

QWidget* AudioEffectManager::shownTabArea() const { return tabArea_->currentWidget(); }

// Paints the ground by hand because a child widget does not fill itself with the palette's window
// colour unless autoFillBackground is on.
void AudioEffectManager::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(QVColor::appBg));
}

} // namespace qv
