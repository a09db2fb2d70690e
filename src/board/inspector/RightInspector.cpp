/*
 * Shows the selected pad in a side rail and turns the operator's input into edits of the show. The
 * widgets are built once; after that refresh() reads the selected pad again and rewrites them
 * whenever the show, the selection or the sounding voices change, while interface frames move only
 * the playhead. Input handlers go to the editing, media, shell or command services and do not
 * update the readouts themselves. Since refresh also runs while the operator is typing, dragging
 * or choosing a key, it must leave the control in use alone.
 */
#include "board/inspector/RightInspector.h"
#include "platform/core/WhenReady.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/BoardWidgets.h"
#include "board/inspector/HotkeyField.h"
#include "engine/views/RealWaveformView.h"
#include "shell/InterfaceFrames.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/ColorDot.h"
#include "shell/widgets/PadSwatchIcon.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

using board::qs;

namespace {

// The order is fixed: refresh() fills the value labels by index, so a label moved here needs its
// index moved there too. The texts also serve as lookup keys in summaryValue.
const char* kRowLabels[] = {"Length", "Mark In", "Mark Out", "Hotkey", "Bus", "Channel", "Reverb"};
constexpr int kHotkeyRow = 3;

// Where the sound stops, in the pad's own time. A set mark out wins; otherwise it is the duration,
// but never before the mark in: mark in 3 and duration 10 give 10, while mark in 3 and duration 0
// give 3, a length of zero.
double effectiveEnd(const SoundButton& pad) { return pad.markOut.value_or(std::max(pad.duration, pad.markIn)); }

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A bus setting for which busOf finds no fixed bus reads as "Auto".
QString busName(CueOutputBus bus) {
    const auto fixed = busOf(bus);
    return fixed ? text(title(*fixed)) : QStringLiteral("Auto");
}

const char* reverbName(ReverbType t) {
    switch (t) {
    case ReverbType::hall: return "Hall";
    case ReverbType::plate: return "Plate";
    case ReverbType::room: return "Room";
    }
    // Reached only by a value outside the three cases above; the row then shows the percentage
    // without a name.
    return "";
}

std::string trimmed(const QString& s) { return s.trimmed().toStdString(); }

/// A caps label of the inspector ("VOLUME", "TITLE" …).
QLabel* capsLabel(const QString& text, QWidget* parent) {
    return board::makeLabel(text, QVFonts::tracked(QVFonts::system(9, QFont::Bold), 0.8), QVChrome::muted, parent);
}

QSlider* makeSlider(int lo, int hi, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(lo, hi);
    // kSliderScale slider units stand for 1.0, so a single step is 0.01 and a page step 0.1. Both
    // are integer divisions and come out exact only if the scale is a multiple of 100.
    s->setSingleStep(RightInspector::kSliderScale / 100);
    s->setPageStep(RightInspector::kSliderScale / 10);
    s->setStyleSheet(
        QString("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }").arg(QVChrome::accent.name()));
    return s;
}

QVButton* bigButton(const QString& text, const char* symbol, const QColor& fg, const QColor& bg, QWidget* parent) {
    auto* b = new QVButton(text, parent);
    b->setSymbol(symbol, 12, QFont::DemiBold);
    b->setLabelFont(QVFonts::system(12, QFont::DemiBold));
    b->setLook({fg, bg, Qt::transparent, 9});
    b->setPadding({12, 11, 12, 11});
    b->setPressScale(0.97);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

RightInspector::RightInspector(const Playback& playback, const ShowDocument& document, ShowEditing& editing,
                               MediaOps& media, ShellState& shell, const ViewPrefs& view, ViewServices& services,
                               QWidget* parent)
    : QWidget(parent), playback_(playback), document_(document), editing_(editing), media_(media), shell_(shell),
      view_(view), services_(services) {
    setObjectName("RightInspector");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = railCaption(QStringLiteral("INSPECTOR"), 1.3, this);
    header->setContentsMargins(14, 14, 14, 8);
    outer->addWidget(header);

    // The order in which pages are added matters: the hint becomes index 0 and the column index 1,
    // and both refresh() and showsHint() rely on those numbers.
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_, 1);

    // The hint while no pad is selected.
    auto* hint = new QWidget;
    auto* hl = new QVBoxLayout(hint);
    hl->setSpacing(10);
    hl->addStretch(1);
    auto* hand = new QLabel(hint);
    hand->setPixmap(
        ShellIcons::pixmap("hand.tap", withAlpha(QVChrome::muted, 0.45), 30, QFont::Light, devicePixelRatioF()));
    hand->setAlignment(Qt::AlignCenter);
    hl->addWidget(hand);
    auto* sel = board::makeLabel("Select a pad", QVFonts::system(13, QFont::DemiBold), QVChrome::muted, hint);
    sel->setAlignment(Qt::AlignCenter);
    hl->addWidget(sel);
    auto* more = board::makeLabel("Marks, routing, and quick fire live here.", QVFonts::system(11),
                                  withAlpha(QVChrome::muted, 0.75), hint);
    more->setAlignment(Qt::AlignCenter);
    more->setWordWrap(true);
    more->setContentsMargins(18, 0, 18, 0);
    hl->addWidget(more);
    hl->addStretch(1);
    pages_->addWidget(hint);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width and there is no horizontal scroll bar, so a child with
    // a greater minimum width would be cut off at the edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    scroll->viewport()->setAutoFillBackground(false);
    // Must come before the connections and the first refresh below, because this call creates the
    // widgets they use.
    scroll->setWidget(buildColumn());
    pages_->addWidget(scroll);

    connect(&document_, &ShowDocument::showChanged, this, &RightInspector::refresh);
    connect(&playback_, &Playback::audiblyPlayingButtonIdsChanged, this, &RightInspector::refresh);
    connect(&playback_, &Playback::selectedButtonIdChanged, this, [this] {
        // The rename fields never carry over to another pad.
        renamingPad_ = false;
        renameFocusId_.reset();
        // A key being chosen is for the pad it was chosen for, never the next one.
        if (hotkey_->listening()) hotkey_->clearFocus();
        // Has to follow the clearFocus above: a key field that still had the focus would store the
        // new pad's key without showing it.
        refreshFading(QVMotion::panel());
    });
    // Before another show is loaded: end the rename and clear the focused field's focus, so what was typed
    // for this show is not saved into the next one (showChanged then refreshes the fields).
    connect(&shell_, &ShellState::showLeaving, this, [this] {
        renamingPad_ = false;
        renameFocusId_.reset();
        // isAncestorOf limits this to fields inside the inspector. Once the focus is gone, the
        // refresh after the load may overwrite the name fields, which it skips while they are
        // focused.
        if (QWidget* typing = focusWidget(); typing && isAncestorOf(typing)) typing->clearFocus();
    });
    connect(&services_.live(), &LiveSound::voicesChanged, this, &RightInspector::refresh);
    // Only the playhead is redone on each frame; a full refresh would rewrite every label and
    // slider that often.
    connect(&InterfaceFrames::of(services_), &InterfaceFrames::frame, this, &RightInspector::refreshProgress);
    refresh();
}

// Builds the column for a selected pad and fills the member pointers that refresh() writes to. The
// handlers capture no pad: each looks up the selected or shown one when it runs, so the same
// widgets serve whichever pad is selected.
QWidget* RightInspector::buildColumn() {
    auto* col = new QWidget;
    col->setAttribute(Qt::WA_TranslucentBackground);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(14, 0, 14, 18);
    v->setSpacing(12);

    auto* status = new QHBoxLayout;
    dot_ = new ColorDot(8, col);
    status->addWidget(dot_);
    statusWord_ = board::makeLabel("", QVFonts::system(11, QFont::DemiBold), QVChrome::muted, col);
    status->addWidget(statusWord_);
    status->addStretch(1);
    rename_ = new QVButton(col);
    rename_->setLabelFont(QVFonts::system(10, QFont::DemiBold));
    rename_->setLook({QVChrome::accent});
    rename_->setPadding({2, 2, 2, 2});
    rename_->setSpacing(4);
    connect(rename_, &QVButton::clicked, this, [this] {
        const auto pad = selectedPad();
        if (!pad) return;
        // The first click for a pad stores its id and opens the fields, the next one closes them,
        // a third opens them again. A change of selection resets the id, so the first click on the
        // newly selected pad opens.
        if (renameFocusId_ == pad->id) {
            renamingPad_ = !renamingPad_;
        } else {
            renameFocusId_ = pad->id;
            renamingPad_ = true;
        }
        refreshFading(QVMotion::rename());
    });
    status->addWidget(rename_);
    v->addLayout(status);

    renameFields_ = new QWidget(col);
    auto* rf = new QVBoxLayout(renameFields_);
    rf->setContentsMargins(0, 0, 0, 0);
    rf->setSpacing(6);
    rf->addWidget(capsLabel("TITLE", renameFields_));
    titleField_ = new QLineEdit(renameFields_);
    titleField_->setPlaceholderText("Empty pad");
    titleField_->setFont(QVFonts::system(14, QFont::DemiBold));
    rf->addWidget(titleField_);
    rf->addWidget(capsLabel("SUBTITLE", renameFields_));
    subtitleField_ = new QLineEdit(renameFields_);
    subtitleField_->setPlaceholderText("Optional");
    subtitleField_->setFont(QVFonts::system(12));
    rf->addWidget(subtitleField_);
    // textEdited fires for the operator's typing but not for setText, so the texts that refresh()
    // puts into these fields are not written back as edits.
    connect(titleField_, &QLineEdit::textEdited, this, [this](const QString& t) { writeNames(true, t); });
    connect(subtitleField_, &QLineEdit::textEdited, this, [this](const QString& t) { writeNames(false, t); });
    v->addWidget(renameFields_);

    title_ = board::makeLabel("", QVFonts::system(16, QFont::Bold), QVChrome::text, col);
    title_->setWordWrap(true);
    // Without this a label guesses the format, and a pad named with markup such as <b>One</b>
    // would lose its tags on screen.
    title_->setTextFormat(Qt::PlainText);
    v->addWidget(title_);
    subtitle_ = board::makeLabel("", QVFonts::system(12), QVChrome::muted, col);
    subtitle_->setTextFormat(Qt::PlainText);
    // Wrapped like the title: a long subtitle must not widen the column past the rail.
    subtitle_->setWordWrap(true);
    v->addWidget(subtitle_);

    wave_ = new RealWaveformView(col);
    wave_->setFixedHeight(44);
    wave_->setColor(QColor(107, 143, 191));
    wave_->setPlayheadColor(QColor(231, 76, 60));
    wave_->setMarkInColor(QColor(43, 182, 115));
    wave_->setMarkOutColor(QColor(224, 82, 82));
    wave_->setContinuous(true);
    wave_->setSmoothEnvelope(true);
    wave_->setCheapMode(false);
    wave_->setOnDoubleClick([this] {
        if (shownId_) media_.openWaveformStudio(*shownId_);
    });
    board::roundAndOutline(wave_, 6, QVChrome::border);
    v->addWidget(wave_);

    // The readout and the slider are passed as references to the member pointers, which this sets.
    // The lambda captures locals by reference and may therefore be called only while buildColumn
    // runs.
    const auto sliderBlock = [&](const QString& caps, QLabel*& readout, QSlider*& slider, int lo, int hi,
                                 const QString& tip) {
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(capsLabel(caps, col));
        head->addStretch(1);
        readout = board::makeLabel("", QVFonts::mono(11, QFont::DemiBold), QVChrome::text, col);
        head->addWidget(readout);
        block->addLayout(head);
        slider = makeSlider(lo, hi, col);
        slider->setToolTip(tip);
        block->addWidget(slider);
        v->addLayout(block);
    };
    // Volume runs from 0 to twice the scale, which is 0.0 to 2.0; pan runs from minus to plus the
    // scale, which is −1.0 to 1.0, with the center at 0.
    sliderBlock("VOLUME", volumeText_, volume_, 0, 2 * kSliderScale, "Selected cue volume · 0–200%");
    sliderBlock("PAN", panText_, pan_, -kSliderScale, kSliderScale, "Selected cue pan · left, center, right");
    // Refreshes block the sliders' signals, so these run for the operator's moves only.
    connect(volume_, &QSlider::valueChanged, this, [this](int value) {
        if (const auto pad = selectedPad()) setSelectedCueVolume(*pad, double(value) / kSliderScale);
    });
    connect(pan_, &QSlider::valueChanged, this, [this](int value) {
        if (const auto pad = selectedPad()) setSelectedCuePan(*pad, double(value) / kSliderScale);
    });

    summary_ = new QWidget(col);
    auto* grid = new QGridLayout(summary_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    for (int r = 0; r < 7; ++r) {
        rows_[r][0] = board::makeLabel(kRowLabels[r], QVFonts::system(11), QVChrome::muted, summary_);
        grid->addWidget(rows_[r][0], r, 0);
        // The hotkey row has an editable field in place of a value label, so rows_[3][1] is not
        // set here. Code that walks the rows must deal with this row first, as summaryValue does.
        if (r == kHotkeyRow) continue;
        rows_[r][1] = board::makeLabel("", QVFonts::mono(11, QFont::DemiBold), QVChrome::text, summary_);
        rows_[r][1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows_[r][1], r, 1);
    }
    hotkey_ = new HotkeyField(summary_);
    hotkey_->setFont(QVFonts::mono(11, QFont::DemiBold));
    hotkey_->setStyleSheet(QString("QLineEdit { color: %1; background: transparent; border: 1px solid transparent;"
                                   " border-radius: 4px; padding: 0 4px; }"
                                   " QLineEdit:hover { border-color: %2; }"
                                   " QLineEdit:focus { border-color: %3; background: %4; }")
                               .arg(QVChrome::text.name(), QVChrome::border.name(), QVChrome::accent.name(),
                                    withAlpha(QVChrome::accent, 0.12).name(QColor::HexArgb)));
    grid->addWidget(hotkey_, kHotkeyRow, 1);
    // Remembers which pad was shown when the waiting began; bindHotkey gives the key to that pad
    // and does not ask for the selection again.
    connect(hotkey_, &HotkeyField::listeningStarted, this, [this] { bindingId_ = shownId_; });
    connect(hotkey_, &HotkeyField::keyChosen, this, &RightInspector::bindHotkey);
    grid->setColumnStretch(1, 1);
    v->addWidget(summary_);

    colors_ = new QWidget(col);
    auto* cl = new QVBoxLayout(colors_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    cl->addWidget(capsLabel("COLOR", colors_));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(4);
    // One button for the default color and one for each swatch of the theme in use now. Their
    // number stays fixed, and refreshColors fits the swatches of a later theme into these buttons.
    const std::size_t choices = 1 + document_.theme().padSwatches().size();
    for (std::size_t i = 0; i < choices; ++i) {
        auto* b = new QToolButton(colors_);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        b->setStyleSheet(QString("QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 1px; }"
                                 " QToolButton:checked { border-color: %1; }")
                             .arg(QVChrome::accent.name()));
        connect(b, &QToolButton::clicked, this, [this, i] {
            // Index 0 holds no color, so the first button sends an empty value. The size check
            // drops clicks on buttons for which the current theme has no swatch.
            if (shownId_ && i < colorValues_.size()) editing_.setButtonColor(*shownId_, colorValues_[i]);
        });
        swatchRow->addWidget(b);
        colorButtons_.push_back(b);
    }
    swatchRow->addStretch(1);
    cl->addLayout(swatchRow);
    v->addWidget(colors_);

    auto* divider = new QFrame(col);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QString("background: %1;").arg(withAlpha(QVChrome::border, 0.3).name(QColor::HexArgb)));
    v->addWidget(divider);

    cueEditor_ = bigButton("Cue Editor", "slider.horizontal.3", Qt::black, QVChrome::accent, col);
    connect(cueEditor_, &QVButton::clicked, this, [this] {
        if (const auto pad = selectedPad()) shell_.openCueEditor(pad->id);
    });
    v->addWidget(cueEditor_);
    fire_ = bigButton("Fire", "play.fill", Qt::white, withAlpha(QVChrome::play, 0.92), col);
    connect(fire_, &QVButton::clicked, this, [this] {
        if (const auto pad = selectedPad()) services_.perform(ShowCommand::fire(pad->id));
    });
    v->addWidget(fire_);
    clear_ = new QPushButton("Clear pad", col);
    clear_->setFont(QVFonts::system(11, QFont::Medium));
    clear_->setStyleSheet(QString("QPushButton { color: %1; }").arg(QVChrome::danger.name()));
    clear_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (const auto pad = selectedPad()) editing_.clearButton(pad->id);
    });
    // The layout already puts its spacing of 12 between Fire and Clear pad; adding 4 − 12 = −8
    // brings that gap to 4.
    v->addSpacing(4 - v->spacing());
    v->addWidget(clear_);
    v->addStretch(1);
    return col;
}

// Looks the pad up by id on each call, so handlers work with the show as it stands now. The result
// is the caller's own: changing it does not touch the show until it is passed to an edit.
std::optional<SoundButton> RightInspector::selectedPad() const {
    const auto& id = playback_.selectedButtonId();
    if (!id) return std::nullopt;
    return document_.show().button(*id);
}

bool RightInspector::showsHint() const { return pages_->currentIndex() == 0; }

// The flag alone is not enough: the stored id must also be the selected pad's, so the fields
// cannot appear open for a pad on which Rename was not clicked.
bool RightInspector::renameOpen() const {
    const auto pad = selectedPad();
    return pad && renamingPad_ && renameFocusId_ == pad->id;
}

// Gives the value text beside a label. The hotkey comes first because its row has no value label
// to read. A hidden row gives an empty string, since the reverb label keeps its last text while
// hidden; an unknown label gives a null string.
QString RightInspector::summaryValue(const QString& label) const {
    if (label == kRowLabels[kHotkeyRow]) return hotkey_->text();
    for (auto& row : rows_)
        if (row[0]->text() == label) return row[1]->isHidden() ? QString() : row[1]->text();
    return {};
}

// Finds a button by the accessible name that refreshColors gave it, "Default" or the swatch's
// name; null if none has it.
QToolButton* RightInspector::colorButton(const QString& name) const {
    for (auto* b : colorButtons_)
        if (b->accessibleName() == name) return b;
    return nullptr;
}

void RightInspector::refreshFading(const MotionCurve& curve) {
    // The content as it was fades out over the content as it is now.
    const bool animate = QVMotion::animationsEnabled() && isVisible() && !view_.layoutDragging();
    // The picture must be taken before refresh() changes the widgets, or the fade would run
    // between two equal images. When nothing is to be animated, the grab is skipped and the new
    // content simply appears.
    const QPixmap before = animate ? pages_->grab() : QPixmap();
    refresh();
    if (animate) RevealVeil::crossFade(pages_, before, curve);
}

// Rewrites the whole inspector from the selected pad. It can run at any moment and repeatedly, so
// it must neither emit edits nor disturb a control in use.
void RightInspector::refresh() {
    const auto pad = selectedPad();
    pages_->setCurrentIndex(pad ? 1 : 0);
    shownId_ = pad ? std::optional<Uuid>(pad->id) : std::nullopt;
    if (!pad) {
        // Forgetting the path does two things: peaks still being analyzed are dropped when they
        // arrive, and selecting the same file again asks for its peaks anew, since the wave is
        // emptied here.
        peaksPath_.clear();
        board::applyWave(wave_, waveShown_, {});
        return;
    }
    const bool playing = services_.live().isButtonPlaying(pad->id);
    const bool file = hasFile(*pad);
    static_cast<ColorDot*>(dot_)->setColor(playing ? QVChrome::play : withAlpha(QVChrome::muted, 0.4));
    statusWord_->setText(playing ? "Playing" : file ? "Ready" : "Empty");
    board::setLabelColor(statusWord_, playing ? QVChrome::play : QVChrome::muted);

    const bool open = renameOpen();
    rename_->setText(open ? "Done" : "Rename");
    if (rename_->symbol() != (open ? "checkmark" : "pencil")) rename_->setSymbol(open ? "checkmark" : "pencil", 10);
    rename_->setToolTip(open ? "Hide rename fields" : "Edit pad title and subtitle");
    renameFields_->setVisible(open);
    // A field being typed in keeps what the operator typed (spaces included).
    if (!titleField_->hasFocus()) titleField_->setText(qs(pad->title));
    if (!subtitleField_->hasFocus()) subtitleField_->setText(qs(pad->subtitle));
    title_->setVisible(!open);
    title_->setText(pad->title.empty() ? "Empty pad" : qs(pad->title));
    subtitle_->setVisible(!open && !pad->subtitle.empty());
    subtitle_->setText(qs(pad->subtitle));

    wave_->setVisible(file);
    // The order matters: refreshWaveform reads the file path and so needs a pad with a file, and
    // refreshProgress skips a wave that is not visible yet.
    if (file) refreshWaveform(*pad);
    refreshProgress();

    const float vol = pad->effects.volume;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld%%", (long long)std::round(vol * 100.0f));
    volumeText_->setText(buf);
    panText_->setText(qs(pad->effects.panDisplay()));
    // setValue would otherwise emit valueChanged and store the slider's rounded position as if the
    // operator had moved it, an edit caused by a mere refresh.
    for (auto* s : {volume_, pan_})
        s->blockSignals(true);
    // A slider held by the mouse keeps its place, so a refresh set off by the drag itself cannot
    // pull the handle away. Otherwise a volume of 1.5 puts it at one and a half times
    // kSliderScale.
    if (!volume_->isSliderDown()) volume_->setValue(int(std::lround(vol * kSliderScale)));
    if (!pan_->isSliderDown()) pan_->setValue(int(std::lround(pad->effects.pan * kSliderScale)));
    for (auto* s : {volume_, pan_})
        s->blockSignals(false);

    const double end = effectiveEnd(*pad);
    // A mark out before the mark in would give a negative length: mark in 5 and mark out 3 make
    // −2, shown as 0.
    rows_[0][1]->setText(qs(formatTime(std::max(end - pad->markIn, 0.0))));
    rows_[1][1]->setText(qs(formatTimeMS(pad->markIn)));
    // Falls back to the plain duration, not to effectiveEnd. With mark in 8, duration 6 and no
    // mark out, this row shows 6 while the length above is 0.
    rows_[2][1]->setText(qs(formatTimeMS(pad->markOut.value_or(pad->duration))));
    hotkey_->showKey(pad->hotkey);
    refreshColors(*pad);
    rows_[4][1]->setText(busName(pad->effects.outputBus));
    rows_[5][1]->setText(text(title(pad->effects.channelMode)));
    const auto& fx = pad->effects;
    // A reverb that is switched on but set to 0.01 or less counts as none, and both labels of its
    // row are hidden.
    const bool reverb = fx.reverbOn && fx.reverb > 0.01f;
    rows_[6][0]->setVisible(reverb);
    rows_[6][1]->setVisible(reverb);
    if (reverb) {
        // The cast cuts the fraction off, where the volume readout rounds: 0.257 reads 25% here
        // and would read 26% there.
        std::snprintf(buf, sizeof buf, "%s %d%%", reverbName(fx.reverbType), int(fx.reverb * 100.0f));
        rows_[6][1]->setText(buf);
    }
    clear_->setVisible(file);
}

// Brings the marks up to date on every refresh but asks for peaks only when the path has changed.
// The pad must have a file, because the path is dereferenced unchecked.
void RightInspector::refreshWaveform(const SoundButton& pad) {
    // The pad's own peaks, whichever pad is sounding (the same cached analysis the stage hero uses).
    const std::string path = *pad.filePath;
    // Starting from the last inputs keeps whatever is not set here, such as the playhead's
    // progress.
    board::WaveInputs next = waveShown_;
    next.markIn = pad.markIn;
    next.markOut = effectiveEnd(pad);
    const bool newFile = path != peaksPath_;
    // The previous file's peaks go at once, so the new pad does not show another sound's wave
    // while its own is being analyzed.
    if (newFile) next.peaks = nullptr;
    board::applyWave(wave_, waveShown_, next);
    if (!newFile) return;
    // Set before the request, because a continuation that runs at once compares its path with this
    // one and would otherwise discard its own peaks.
    peaksPath_ = path;
    // The continuation may run at once when the analysis is cached: the marks above are applied first.
    whenReady(services_.live().peaks(path, 4096), this, [this, path](WaveformPeaksPtr peaks) {
        // A late answer for a pad no longer shown is dropped: if file A is still being analyzed
        // when a pad with file B is selected, peaksPath_ is already B when A's peaks arrive.
        if (peaksPath_ != path) return;
        // The inputs are read again here, not captured with the request, since marks and progress
        // may have moved on in the meantime.
        board::WaveInputs withPeaks = waveShown_;
        withPeaks.peaks = std::move(peaks);
        board::applyWave(wave_, waveShown_, withPeaks);
    });
}

void RightInspector::refreshProgress() {
    // isVisible is also false while the inspector or a parent of it is hidden, so frames cost next
    // to nothing then.
    if (!shownId_ || !wave_->isVisible()) return;
    const bool playing = services_.live().isButtonPlaying(*shownId_);
    board::WaveInputs next = waveShown_;
    // A pad that is not sounding has its playhead put back to the start, not left where it
    // stopped.
    next.progress = playing ? services_.live().playheadProgress(*shownId_) : 0.0;
    board::applyWave(wave_, waveShown_, next);
}

// Saves both names on every keystroke: the edited one from the field, the other from the stored
// pad. Names are trimmed, so typing "Intro " stores "Intro"; the focused field keeps its space
// because refresh() leaves it alone, and the operator can type on to "Intro two".
void RightInspector::writeNames(bool titleEdited, const QString& text) {
    const auto pad = selectedPad();
    if (!pad) return;
    SoundButton edited = *pad;
    edited.title = trimmed(titleEdited ? text : qs(pad->title));
    edited.subtitle = trimmed(titleEdited ? qs(pad->subtitle) : text);
    editing_.updateButton(edited, true);
}

void RightInspector::bindHotkey(std::optional<std::string> key) {
    // Taken and cleared first, so one wait for a key yields at most one assignment; with no pad
    // remembered the key is dropped. An empty key is passed on like the others, as the request to
    // clear.
    const auto id = bindingId_;
    bindingId_.reset();
    // The field stops waiting for a key first, so a question about a key another pad holds is asked with
    // nothing else pending.
    hotkey_->clearFocus();
    if (id) editing_.assignHotkey(*id, std::move(key));
}

void RightInspector::refreshColors(const SoundButton& pad) {
    const BoardTheme& theme = document_.theme();
    // Icons, names and values are redone only on the first call or when the theme's id changes;
    // the check marks below are set on every call.
    if (colorsThemeId_ != theme.id || colorValues_.empty()) {
        colorsThemeId_ = theme.id;
        // Values and buttons share one index: entry 0 is the empty default and entry i + 1 belongs
        // to swatch i.
        colorValues_.assign(1, std::nullopt);
        const qreal dpr = devicePixelRatioF();
        colorButtons_[0]->setIcon(padSwatchIcon(themeColor(theme.btnIdle), true, 16, dpr));
        colorButtons_[0]->setAccessibleName("Default");
        colorButtons_[0]->setToolTip("Default · the board theme's color");
        const auto& swatches = theme.padSwatches();
        // The shorter list decides. With 9 buttons, a theme of 6 swatches fills 7 values and
        // leaves the last 2 buttons unchecked and without effect, while a theme of 12 shows its
        // first 8.
        for (std::size_t i = 0; i < swatches.size() && i + 1 < colorButtons_.size(); ++i) {
            QToolButton* b = colorButtons_[i + 1];
            const QString name = text(swatches[i].name);
            b->setIcon(padSwatchIcon(themeColor(swatches[i].rgb), false, 16, dpr));
            b->setAccessibleName(name);
            b->setToolTip(name);
            colorValues_.push_back(swatches[i].rgb);
        }
    }
    const bool own = pad.colorOverride.has_value();
    // Only the low 24 bits are compared, so a stored 0xFF102030 matches the swatch 0x102030.
    const std::uint32_t rgb = pad.colorOverride.value_or(0) & 0xFFFFFFu;
    for (std::size_t i = 0; i < colorButtons_.size(); ++i) {
        const bool offered = i < colorValues_.size();
        colorButtons_[i]->setChecked(offered && (colorValues_[i] ? own && *colorValues_[i] == rgb : !own));
    }
}

void RightInspector::setSelectedCueVolume(const SoundButton& pad, double value) {
    SoundButton copy = pad;
    // NaN is caught first because std::clamp would let it through; it becomes silence. Other
    // values are held to the slider's range, so 2.5 becomes 2.0.
    copy.effects.volume = std::isnan(value) ? 0.0f : float(std::clamp(value, 0.0, 2.0));
    editing_.updateButtonEffectsLive(copy);
}

void RightInspector::setSelectedCuePan(const SoundButton& pad, double value) {
    SoundButton copy = pad;
    // As with the volume, but NaN becomes the center and the range is −1 to 1.
    copy.effects.pan = std::isnan(value) ? 0.0f : float(std::clamp(value, -1.0, 1.0));
    editing_.updateButtonEffectsLive(copy);
}

} // namespace qv
