/*
 * Builds the header cell of one channel and the name field and flag buttons inside it. Edits
 * travel outwards: each control calls a handler that sends the change to the shared track updates
 * under the cell's index. Values travel back through refresh(), which reads the track from the
 * session, hands its values to the controls and then lays them out for the row height. Pressing
 * the cell, its name or its fader also selects the channel, and files dropped on it are passed on
 * with the channel's index and the playhead.
 */
#include "audio_editor/views/MiniDawTrackHeaderCell.h"

#include "audio_editor/MiniDawLaneEdits.h"
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/MiniDawTrackUpdates.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/MiniDawTrackLane.h"
#include "model/audio_editor/MiniDawTrackEdit.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/core/MiniDawPreview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

// ---- Name field

LaneNameField::LaneNameField(std::function<void(const QString&)> commit, QWidget* parent)
    : QLineEdit(parent), commit_(std::move(commit)) {
    setPlaceholderText(QStringLiteral("Name"));
    setFrame(false);
    // A file dropped on the name belongs to the channel, not into the text.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; color: %1; }"
                                 "QLineEdit:focus { background: %2; }")
                      .arg(tone(QVColor::text).name(), tone(QVColor::appBg, 0.7).name(QColor::HexArgb)));
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, tone(QVColor::muted, 0.8));
    setPalette(palette);
    // Stored while typing, one keystroke at a time; text set from the model is not an edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // name_ is the name last set through setName(), not the typed text, so typing back to that
        // name commits nothing.
        if (text != name_ && commit_) commit_(text);
    });
}

void LaneNameField::setName(const QString& name) {
    name_ = name;
    // Setting equal text would still move the cursor to the end, which would disturb typing
    // whenever the model hands back the name just entered.
    if (text() != name) setText(name);
}

void LaneNameField::focusInEvent(QFocusEvent* event) {
    // Kept for Escape: commits made while typing can change name_, but before_ stays at the name
    // the edit began with.
    before_ = name_;
    editing_ = true;
    QLineEdit::focusInEvent(event);
}

void LaneNameField::focusOutEvent(QFocusEvent* event) {
    editing_ = false;
    QLineEdit::focusOutEvent(event);
}

// clearFocus() ends the edit through focusOutEvent() as well; clearing the flag here also covers a
// field that has no focus.
void LaneNameField::finish() {
    editing_ = false;
    if (hasFocus()) clearFocus();
}

void LaneNameField::keyPressEvent(QKeyEvent* event) {
    // A key that arrives with no edit open, such as after finish() without a new focus-in, starts
    // one, so Escape has a name to return to.
    if (!editing_) {
        before_ = name_;
        editing_ = true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (commit_) commit_(text());
        finish();
        event->accept();
        return;
    case Qt::Key_Escape: {
        // Back to the name the editing began with; the typed steps in between are one undo step anyway.
        const QString back = before_;
        setText(back);
        // setText() does not emit textEdited, so the old name has to be committed by hand. Nothing
        // is sent if the model still holds it.
        if (back != name_ && commit_) commit_(back);
        finish();
        event->accept();
        return;
    }
    default:
        QLineEdit::keyPressEvent(event);
    }
}

// ---- Flag button

LaneFlagButton::LaneFlagButton(const QString& title, QColor color, std::function<void()> toggle, QWidget* parent)
    : QAbstractButton(parent), color_(color), toggle_(std::move(toggle)) {
    setText(title);
    // A click on the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The button runs ahead of the model here. The cell's next refresh() passes the track's
        // real value to setOn(), which does nothing if the two agree and corrects the button if
        // they don't.
        lit_ = !lit_;
        // Drawn lit before the channel update runs.
        repaint();
        if (toggle_) toggle_();
    });
}

void LaneFlagButton::setOn(bool on) {
    // refresh() calls this for every update of the row, so an unchanged value must not cost a
    // repaint.
    if (lit_ == on) return;
    lit_ = on;
    update();
}

QColor LaneFlagButton::fill() const { return lit_ ? withAlpha(color_, 0.9) : tone(QVColor::mode); }

QColor LaneFlagButton::textColor() const { return lit_ ? QColor(Qt::white) : tone(QVColor::muted); }

void LaneFlagButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), fill(), std::nullopt, 3);
    p.setPen(textColor());
    p.setFont(QVFonts::system(10, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Header cell

MiniDawTrackHeaderCell::MiniDawTrackHeaderCell(MiniDawEditorState& state, const MiniDawWindowParts& parts, int index,
                                               QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts), index_(index) {
    setAcceptDrops(true);
    // The handlers below capture this by reference, so the updates object has to live as long as
    // the cell.
    auto& updates = MiniDawTrackUpdates::of(state_);

    name_ = new LaneNameField(
        [this, &updates](const QString& text) {
            // The edit carries its own converted copy of the name and so does not depend on the
            // field's text when it is applied.
            updates.updateTrack(index_, true, false, true,
                                [name = text.toStdString()](MiniDawTrack& t) { t.name = name; });
        },
        this);
    // The field handles its own mouse presses, so they would not reach the cell's
    // mousePressEvent(); the filter sees them first.
    name_->installEventFilter(this);

    // Mute and solo change what plays: written at once and the running preview restarted.
    mute_ = new LaneFlagButton(
        QStringLiteral("M"), tone(QVColor::btnStop),
        [this, &updates] { updates.updateTrack(index_, false, false, false, [](MiniDawTrack& t) { t.mute = !t.mute; }); },
        this);
    mute_->setToolTip(QStringLiteral("Mute"));
    solo_ = new LaneFlagButton(
        QStringLiteral("S"), tone(QVColor::footerChip),
        [this, &updates] { updates.updateTrack(index_, false, false, false, [](MiniDawTrack& t) { t.solo = !t.solo; }); },
        this);
    solo_->setToolTip(QStringLiteral("Solo"));

    // Coloured by style sheet, which the window's own sheet does not override.
    dyn_ = ShellStyle::label(QStringLiteral("DYN"), QVFonts::system(8, QFont::Bold), tone(QVColor::footerChip), this);
    dyn_->setAttribute(Qt::WA_TransparentForMouseEvents);
    level_ = ShellStyle::label(QString(), QVFonts::mono(9), tone(QVColor::muted), this);
    level_->setToolTip(QStringLiteral("Channel fader \u00b7 0 dB = unity"));

    // The pan shows the session's value; each step and the release go through the quiet pan setter.
    pan_ = new EditorGrabSlider(-1, 1, this);
    pan_->setToolTip(QStringLiteral("Pan"));
    pan_->setLiveHandler([this, &updates](double v) { updates.setPanQuiet(index_, v); });
    pan_->setCommitHandler([this, &updates](double v) { updates.setPanQuiet(index_, v); });

    ProfessionalFader::Config config;
    config.lo = -60;
    config.hi = MiniDawTrackEdit::faderMaxDB;
    // A starting height for a row of 100; place() fits the fader to the real row.
    config.height = layout::faderHeight(100);
    fader_ = new ProfessionalFader(config, this);
    fader_->setToolTip(QStringLiteral("Channel fader \u00b7 0 dB = unity"));
    // No live handler: every step and the release reach the quiet volume setter.
    fader_->setCommitHandler([this, &updates](double db) { updates.setVolumeQuiet(index_, db); });
    fader_->setGrabHandler([this] { select(); });
}

// Gives null when the session has no track at this index. The pointer leads into the session's
// list, so it is fetched anew for each use and must not be kept across a change of the tracks.
const MiniDawTrack* MiniDawTrackHeaderCell::track() const {
    const auto& tracks = state_.session().tracks;
    return index_ >= 0 && index_ < int(tracks.size()) ? &tracks[std::size_t(index_)] : nullptr;
}

bool MiniDawTrackHeaderCell::selected() const {
    const MiniDawTrack* t = track();
    // An empty selection compares unequal to any id, so it needs no test of its own.
    return t && state_.selectedTrackId == t->id;
}

bool MiniDawTrackHeaderCell::compact() const { return layout::compactRow(rowH_); }

// Makeup gain counts even with no stage on, in either direction: -0.1 dB lights the mark, 0.04 dB
// does not.
bool MiniDawTrackHeaderCell::dynamicsEngaged(const MiniDawTrack& track) {
    return track.dynamics.anyStageOn() || std::abs(track.dynamics.makeupGainDB) > 0.05;
}

void MiniDawTrackHeaderCell::select() { selectChannel(state_, index_); }

// The order matters: rowH_ is set first because compact() reads it, and the visibility of DYN and
// the level text come before place(), which measures both. With no track the cell is disabled and
// its controls keep their last values.
void MiniDawTrackHeaderCell::refresh(double rowH) {
    rowH_ = rowH;
    const MiniDawTrack* t = track();
    setEnabled(t != nullptr);
    if (!t) return update();
    name_->setFont(QVFonts::system(compact() ? 11 : 12, QFont::DemiBold));
    name_->setName(QString::fromStdString(t->name));
    mute_->setOn(t->mute);
    solo_->setOn(t->solo);
    dyn_->setVisible(dynamicsEngaged(*t));
    // Computed once for both the label and the fader, so the two cannot disagree.
    const double db = MiniDawTrackEdit::faderLevelDB(t->volume);
    level_->setText(QString::fromStdString(MiniDawTrackEdit::levelText(db)));
    // A pan outside the slider's range is shown at its end: 1.3 appears as 1. The session's value
    // is not changed.
    pan_->adopt(std::clamp(t->pan, -1.0, 1.0));
    fader_->adopt(db);
    place();
    update();
}

void MiniDawTrackHeaderCell::place() {
    const bool tight = compact();
    const int spacing = tight ? 2 : 4;
    const QRect inner = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);

    const int faderW = ProfessionalFader::kWidth;
    // The thumb overhangs the track's ends: room for it above and below, so the track keeps its height.
    const int faderPx = int(std::lround(layout::faderHeight(rowH_)));
    // Up to 14 px are added around the track, as far as the cell allows. A track of 70 gets a box
    // of 84 with insets of 7 in a cell of 100, a box of 80 with insets of 5 in a cell of 80, and
    // no insets in a cell of 60.
    const int boxH = std::max(std::min(faderPx + 14, height()), faderPx);
    fader_->setTrackInsets((boxH - faderPx) / 2.0, (boxH - faderPx) / 2.0);
    fader_->setFixedSize(faderW, boxH);
    // QRect::right() is one less than left plus width, so the + 1 puts the fader flush with the
    // padding.
    fader_->move(inner.right() + 1 - faderW, (height() - boxH) / 2);

    const int leftW = std::max(inner.width() - faderW - kColumnSpacing, 0);
    const int nameH = name_->sizeHint().height();
    const int flagsH = LaneFlagButton::kHeight;
    const int panH = pan_->sizeHint().height();
    const int stackH = nameH + spacing + flagsH + spacing + panH;
    // Centred in the padded cell; a row too short for the padding gives it up before the controls.
    const int top = inner.height() >= stackH ? inner.top() + (inner.height() - stackH) / 2
                                             : std::max((height() - stackH) / 2, 0);
    const int x = inner.left();
    name_->setGeometry(x, top, leftW, nameH);

    const int flagsY = top + nameH + spacing;
    mute_->move(x, flagsY);
    solo_->move(x + LaneFlagButton::kWidth + 4, flagsY);
    // Runs along the flag row: it starts behind the two buttons and their 4 px gaps, and moves on
    // past DYN only when that is shown.
    int after = x + 2 * LaneFlagButton::kWidth + 2 * 4;
    // isVisibleTo() asks whether DYN would show along with the cell. isVisible() would be false
    // while the window is still hidden, and the level would then be placed over DYN.
    if (dyn_->isVisibleTo(this)) {
        const QSize s = dyn_->sizeHint();
        dyn_->setGeometry(after, flagsY + (flagsH - s.height()) / 2, s.width(), s.height());
        after += s.width() + 4;
    }
    const QSize ls = level_->sizeHint();
    // The level gets what is left of the column beside the fader, down to a width of 0 when
    // nothing remains.
    level_->setGeometry(after, flagsY + (flagsH - ls.height()) / 2, std::max(x + leftW - after, 0), ls.height());

    pan_->setGeometry(x, flagsY + flagsH + spacing, leftW, panH);
}

// The timeline area sets the geometry before it calls refresh(), so this pass may still use the
// previous rowH_; refresh() then places everything again.
void MiniDawTrackHeaderCell::resizeEvent(QResizeEvent*) { place(); }

void MiniDawTrackHeaderCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), selected() ? tone(QVColor::accent, 0.14) : editorTone::cellBg);
    p.setPen(QPen(tone(QVColor::border, 0.45), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

void MiniDawTrackHeaderCell::mousePressEvent(QMouseEvent* event) {
    select();
    // Accepting the press keeps it from travelling on to the header column.
    event->accept();
}

bool MiniDawTrackHeaderCell::eventFilter(QObject* watched, QEvent* event) {
    // Editing the name is working on this channel: it is selected as a press on the cell selects it.
    if (watched == name_ && event->type() == QEvent::MouseButtonPress) select();
    // The press is observed but not consumed, so the field still receives it and sets its cursor.
    return QWidget::eventFilter(watched, event);
}

void MiniDawTrackHeaderCell::dragEnterEvent(QDragEnterEvent* event) {
    if (!track() || localFilePaths(event->mimeData()).empty()) return event->ignore();
    event->acceptProposedAction();
}

void MiniDawTrackHeaderCell::dropEvent(QDropEvent* event) {
    const auto paths = localFilePaths(event->mimeData());
    // Checked again at the drop, since the session may have lost the track after the drag entered
    // the cell.
    if (paths.empty() || !track()) return event->ignore();
    event->acceptProposedAction();
    select();
    // Files dropped on the channel's header land at the playhead as it is now.
    const double playhead = state_.preview().playhead();
    // A playhead that is negative or not a number places the files at 0.
    if (parts_.addFiles) parts_.addFiles(state_, paths, index_, playhead > 0 ? playhead : 0.0);
}

} // namespace qv::audioeditor
