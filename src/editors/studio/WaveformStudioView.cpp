/*
 * Lays out the studio as a header, a mode bar, the editor surface and the tools, and ties their
 * controls to the model. Data runs in a ring: a control or a gesture in the editor calls a writer
 * of the model, the model emits changed(), and refresh() sets the widgets again from the model's
 * pad and ends by syncing the hosted editor. The playhead takes a separate path, from the live
 * sound's voicesChanged through followVoices() to the slot. The model must exist before the
 * widgets are built, and the surface before the slot.
 */
#include "editors/studio/WaveformStudioView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editors/EditorSlot.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/studio/StudioTools.h"
#include "editors/studio/WaveformStudioModel.h"
#include "editors/trim/TrimEditorView.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/core/LiveSound.h"

namespace qv {

namespace {

using Mode = WaveformStudioModel::Mode;

const QColor kStopRed{196, 92, 92};
const QColor kPauseSlate{58, 74, 98};
const QColor kSurfaceGround{6, 8, 14};
// Whole-number division makes this 41 ms.
constexpr int kStudioTimelineMs = 1000 / 24; // the playhead at up to 24 frames a second

using themed::qs;

/// A plain widget on a ground of its own.
class Ground final : public QWidget {
public:
    Ground(const QColor& color, QWidget* parent, double radius = 0) : QWidget(parent), color_(color), radius_(radius) {}
    void setBorder(const QColor& border) {
        border_ = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres a one-pixel pen on whole pixels: for a width of 100 the
        // path runs from 0.5 to 99.5, so the left line fills pixel 0 and the right line pixel 99
        // without being cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        p.fillPath(shape, color_);
        // A default QColor is invalid, so no border is drawn until setBorder() has been given a
        // colour.
        if (border_.isValid()) {
            p.setPen(QPen(border_, 1));
            p.drawPath(shape);
        }
    }

private:
    QColor color_;
    double radius_;
    QColor border_;
};

QWidget* divider(double opacity, QWidget* parent) {
    auto* line = new Ground(withAlpha(QVChrome::border, opacity), parent);
    line->setFixedHeight(1);
    return line;
}

/// A mark readout: the label in its colour, then the value, on an elevated chip.
QLabel* markChip(const QColor& color, QWidget* parent) {
    auto* chip = new QLabel(parent);
    chip->setTextFormat(Qt::RichText);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; padding: 4px 8px; }")
                            .arg(QVChrome::elevated.name()));
    // Kept on the label because showChip() writes the colour into the rich text anew at each
    // refresh.
    chip->setProperty("chipColor", color);
    return chip;
}

void showChip(QLabel* chip, const QString& label, const QString& value) {
    const QColor color = chip->property("chipColor").value<QColor>();
    chip->setText(QStringLiteral("<span style=\"color:%1; font-size:9pt; font-weight:700;\">%2</span>&nbsp;"
                                 "<span style=\"color:%3; font-size:11pt; font-weight:600; font-family:monospace;\">%4</span>")
                      .arg(color.name(), label, QVChrome::text.name(), value));
    // The label's own text is markup, so the plain reading is stored beside it for chipTexts(): a
    // fade in of 0.5 is kept as "FI 0.50s".
    chip->setProperty("chipText", QStringLiteral("%1 %2").arg(label, value));
}

QString chipTime(double seconds) { return qs(formatTimeMinutes(seconds)); }

} // namespace

WaveformStudioView::WaveformStudioView(CueEditorStore store, SoundButton pad, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WaveformStudioModel>(store, std::move(pad))) {
    setObjectName(QStringLiteral("waveformStudio"));
    setMinimumSize(825, 540);
    resize(960, 645);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QVChrome::bg);
    palette.setColor(QPalette::WindowText, QVChrome::text);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The build functions fill the member pointers that refresh() uses without checks, so all four
    // have to run before the first refresh.
    column->addWidget(buildHeader());
    column->addWidget(divider(0.35, this));
    column->addWidget(buildModeBar());
    column->addWidget(divider(0.25, this));
    column->addWidget(buildSurface(), 1);
    column->addWidget(buildTools());

    // Needs surface_, which buildSurface() has just set; installEditor() in turn needs the slot.
    slot_ = new EditorSlot(surface_, kStudioTimelineMs, this);
    installEditor();
    // Connected before appear(), so that its changed() and the later one for loaded peaks both
    // reach refresh().
    connect(model_.get(), &WaveformStudioModel::changed, this, &WaveformStudioView::refresh);
    connect(&model_->store().live(), &LiveSound::voicesChanged, this, &WaveformStudioView::followVoices);
    // The sheet is built as it opens: measure, load the waveform and take the show's pad now.
    model_->appear();
    refresh();
    // voicesChanged reports changes only; a pad that was already sounding when the studio opened
    // is picked up by this call.
    followVoices();
}

WaveformStudioView::~WaveformStudioView() = default;

QWidget* WaveformStudioView::buildHeader() {
    auto* bar = new Ground(QVChrome::panel, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* caption = editorLabel(QStringLiteral("WAVEFORM STUDIO"),
                                QVFonts::tracked(QVFonts::system(10, QFont::Bold), 1.1), QVChrome::muted, bar,
                                Qt::AlignLeft);
    names->addWidget(caption);
    name_ = editorLabel({}, QVFonts::system(16, QFont::DemiBold), QVChrome::text, bar, Qt::AlignLeft | Qt::AlignVCenter);
    names->addWidget(name_);
    // The name label and the rename fields share one column, and refresh() shows one or the other.
    // Both fields sit in a single widget so that they can be hidden together.
    renameFields_ = new QWidget(bar);
    auto* fields = new QHBoxLayout(renameFields_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    titleField_ = new QLineEdit(renameFields_);
    titleField_->setPlaceholderText(QStringLiteral("Title"));
    titleField_->setFont(QVFonts::system(14, QFont::DemiBold));
    titleField_->setMinimumWidth(160);
    titleField_->setMaximumWidth(280);
    subtitleField_ = new QLineEdit(renameFields_);
    subtitleField_->setPlaceholderText(QStringLiteral("Subtitle"));
    subtitleField_->setFont(QVFonts::system(12));
    subtitleField_->setMinimumWidth(120);
    subtitleField_->setMaximumWidth(220);
    // textEdited reports typing but not setText(), so refresh() can fill the fields without
    // calling rename() again. Either field sends both texts, since the model takes title and
    // subtitle as a pair.
    for (QLineEdit* field : {titleField_, subtitleField_})
        connect(field, &QLineEdit::textEdited, this, [this] {
            model_->rename(titleField_->text().toStdString(), subtitleField_->text().toStdString());
        });
    fields->addWidget(titleField_);
    fields->addWidget(subtitleField_);
    names->addWidget(renameFields_);
    row->addLayout(names);
    row->addSpacing(8);
    row->addStretch(1);

    auto* rename = new QPushButton(bar);
    // In a QDialog push buttons are auto-default, and a focused one would take Enter away from
    // Done.
    rename->setAutoDefault(false);
    rename->setFont(QVFonts::system(11, QFont::DemiBold));
    rename->setStyleSheet(studioButtonSheet());
    // Flips the model's flag only; the button's text, icon and tooltip follow in refresh().
    connect(rename, &QPushButton::clicked, this, [this] { model_->setRenamingCue(!model_->renamingCue()); });
    rename_ = rename;
    row->addWidget(rename_);

    // Gives the transport buttons one common face, so that just colour, symbol and action differ.
    auto tile = [bar](const QColor& color, std::string_view symbol, std::function<void()> action) {
        TransportButton* b = transportBtn(color, std::move(action), symbol, bar);
        b->setFace({34, 28}, 6, 12, QFont::Bold);
        return b;
    };
    auto* transport = new QHBoxLayout;
    transport->setSpacing(6);
    play_ = tile(QVChrome::play, "play.fill", [this] { model_->commitAndPlay(); });
    stop_ = tile(kStopRed, "stop.fill", [this] { model_->stop(); });
    pause_ = tile(kPauseSlate, "pause.fill", [this] { model_->pause(); });
    for (QAbstractButton* b : {play_, stop_, pause_})
        transport->addWidget(b);
    row->addLayout(transport);

    loop_ = new QCheckBox(QStringLiteral("Loop"), bar);
    loop_->setFont(QVFonts::system(11, QFont::DemiBold));
    loop_->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(QVChrome::text.name()));
    // Uses clicked, because toggled would also fire when refresh() sets the box and would push the
    // pad once more.
    connect(loop_, &QCheckBox::clicked, this, [this](bool on) { model_->setLoop(on); });
    row->addWidget(loop_);

    auto* done = new QPushButton(QStringLiteral("Done"), bar);
    done->setDefault(true);
    done->setFont(QVFonts::system(13, QFont::DemiBold));
    done->setMinimumHeight(30);
    done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 4px 16px; }")
                            .arg(QVChrome::accent.name()));
    // Done pushes the copy a last time before closing, while the close button below skips that
    // push. Both end in the deletion of this view, so neither handler may do anything after the
    // call.
    connect(done, &QPushButton::clicked, this, [this] { model_->close(true); });
    done_ = done;
    row->addWidget(done_);

    auto* close = new QPushButton(bar);
    close->setFixedSize(28, 28);
    close->setFlat(true);
    close->setAutoDefault(false);
    close->setIcon(ShellIcons::icon("xmark", QVChrome::muted, 12));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 6px; }").arg(QVChrome::elevated.name()));
    connect(close, &QPushButton::clicked, this, [this] { model_->close(false); });
    close_ = close;
    row->addWidget(close_);
    return bar;
}

QWidget* WaveformStudioView::buildModeBar() {
    auto* bar = new Ground(QVChrome::rail, this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    column->addLayout(row);
    // The order of the segments is fixed by their use: index 0 is Markers and 1 is Fades, both in
    // the handler below and in refresh().
    mode_ = new SegmentedPicker({QStringLiteral("Markers"), QStringLiteral("Fades")}, 13, 16, bar);
    // 220 wide where there is room; narrower at the smallest frame, where the readouts need it.
    mode_->setMinimumWidth(150);
    mode_->setMaximumWidth(220);
    connect(mode_, &SegmentedPicker::chosen, this,
            [this](int index) { model_->setMode(index == 1 ? Mode::fades : Mode::marks); });
    row->addWidget(mode_);
    row->addStretch(1);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    // The order matters, as refresh() addresses the chips by index: 0 IN, 1 OUT, 2 SEL, 3 FI, 4
    // FO. A chip added or moved here has to be changed there too.
    for (const QColor& color : {EditorColors::on, EditorColors::markOut, QVChrome::accent, EditorColors::amber,
                                EditorColors::amber}) {
        chips_.push_back(markChip(color, bar));
        chips->addWidget(chips_.back());
    }
    row->addLayout(chips);
    // The bar's whole width, two lines at most: what does not fit ends in "…", and the whole hint is one
    // hover away.
    hint_ = new LineLimitedLabel(2, bar);
    hint_->setFont(QVFonts::system(11));
    setLabelColor(hint_, QVChrome::muted);
    column->addWidget(hint_);
    return bar;
}

QWidget* WaveformStudioView::buildSurface() {
    auto* padding = new QWidget(this);
    auto* layout = new QVBoxLayout(padding);
    layout->setContentsMargins(14, 10, 14, 0);
    auto* surface = new Ground(kSurfaceGround, padding, 8);
    auto* inner = new QVBoxLayout(surface);
    // One pixel stays free on each side, so that a widget in this layout does not cover the border
    // that Ground draws.
    inner->setContentsMargins(1, 1, 1, 1);
    // Has to be a Ground, because refresh() casts surface_ back to one to set its border.
    surface_ = surface;
    layout->addWidget(surface_);
    return padding;
}

QWidget* WaveformStudioView::buildTools() {
    auto* padding = new QWidget(this);
    auto* layout = new QVBoxLayout(padding);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* panel = new Ground(QVChrome::panel, padding, 8);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(12, 12, 12, 12);
    tools_ = new QStackedWidget(panel);
    // Both panels are built at once and live as long as the stack; a mode change only switches
    // which one is on top. They write to the same model as the header and the editor.
    marksTools_ = new StudioMarksTools(*model_, tools_);
    fadesTools_ = new StudioFadesTools(*model_, tools_);
    tools_->addWidget(marksTools_);
    tools_->addWidget(fadesTools_);
    inner->addWidget(tools_);
    layout->addWidget(panel);
    return padding;
}

void WaveformStudioView::installEditor() {
    const LiveSound& live = model_->store().live();
    auto* editor = new TrimEditorView(live, true);
    // Runs for a gesture in the editor, with the full set of values the editor now holds.
    // Comparing them with the model's pad finds the ones to write: a drag of the mark in from 1.0
    // to 1.5 calls writeMarkIn(1.5) and leaves writeMarkOut() alone.
    editor->setOnEdited([this](const TrimValues& edited) {
        // Each value through its binding, which clamps and pushes; only what the gesture changed. A copy:
        // every write brings the editor, whose values these are, up to date again.
        const TrimValues v = edited;
        const TrimValues before = trimValuesOf(model_->button());
        if (v.markIn != before.markIn) model_->writeMarkIn(v.markIn);
        if (v.markOut != before.markOut) model_->writeMarkOut(v.markOut);
        // A moved mark has refitted the envelope by the editor's own rule already.
        const TrimValues now = trimValuesOf(model_->button());
        // Compared with the pad as it stands after the mark writes, so a refit that the model has
        // already made is not written again. When the envelope does differ, the fades must not be
        // written as well: that would run the model's fadeFollowUp(), which rebuilds the envelope
        // just drawn.
        if (v.volumeEnvelope != now.volumeEnvelope) {
            model_->writeEnvelope(v.volumeEnvelope);
            return; // the fades follow the envelope
        }
        // Reached with an unchanged envelope, so here the fade times lead and the model fits the
        // envelope to them.
        if (v.fadeIn != now.fadeIn) model_->writeFadeIn(v.fadeIn);
        if (v.fadeOut != now.fadeOut) model_->writeFadeOut(v.fadeOut);
    });
    // The sync reads the model afresh at each call, so peaks that arrive late and a changed mode
    // reach the editor. The captured live refers to the store's object, not to a local of this
    // function, and stays valid after it returns.
    setEditor(editor, [this, editor, &live] {
        const WaveformStudioModel& m = *model_;
        showPad(*editor, m.button(), m.peaks(), m.fullFileProgress(), live.isButtonPlaying(m.button().id), m.mode());
    });
}

// The editor and its sync go in as a pair, since a sync like the one above holds a pointer to its
// editor and would be wrong for another.
void WaveformStudioView::setEditor(QWidget* editor, std::function<void()> sync) {
    slot_->setEditor(editor, std::move(sync));
}

QWidget* WaveformStudioView::editor() const { return slot_->editor(); }

// Sets every part of the view from the model and writes nothing back, so it can run after any
// change, however small. It must stay that way: a write from here would emit changed() and call it
// again.
void WaveformStudioView::refresh() {
    const SoundButton& pad = model_->button();
    const bool fades = model_->mode() == Mode::fades;
    // A title "Horn" with the subtitle "short" reads "Horn — short"; with an empty subtitle the
    // dash is left out too.
    QString name = qs(pad.title);
    if (!pad.subtitle.empty()) name += QStringLiteral(" — ") + qs(pad.subtitle);
    name_->setText(name);
    const bool renaming = model_->renamingCue();
    name_->setVisible(!renaming);
    renameFields_->setVisible(renaming);
    // A field being typed in is left alone. Each keystroke goes through rename() and changed()
    // back to this line, and setText() would move the cursor to the end.
    if (!titleField_->hasFocus()) titleField_->setText(qs(pad.title));
    if (!subtitleField_->hasFocus()) subtitleField_->setText(qs(pad.subtitle));
    rename_->setText(renaming ? QStringLiteral("Done") : QStringLiteral("Rename"));
    rename_->setIcon(ShellIcons::icon(renaming ? "checkmark" : "pencil", QVChrome::text, 12));
    rename_->setToolTip(renaming ? QStringLiteral("Hide rename fields") : QStringLiteral("Edit pad title and subtitle"));
    loop_->setChecked(pad.loop); // a programmatic set reports no click

    mode_->setCurrent(fades ? 1 : 0);
    hint_->setFullText(fades ? QStringLiteral("Yellow volume envelope · drag points · double-click adds · Alt+click deletes · "
                                          "shapes below · markers locked")
                         : QStringLiteral("Drag green Mark In / red Mark Out · scroll zooms · shift-scroll pans · "
                                          "markers only in this mode"));
    showChip(chips_[0], QStringLiteral("IN"), chipTime(pad.markIn));
    showChip(chips_[1], QStringLiteral("OUT"), chipTime(pad.outPoint()));
    showChip(chips_[2], QStringLiteral("SEL"), chipTime(model_->selectionLength()));
    showChip(chips_[3], QStringLiteral("FI"), QString::asprintf("%.2fs", pad.effects.fadeIn));
    showChip(chips_[4], QStringLiteral("FO"), QString::asprintf("%.2fs", pad.effects.fadeOut));
    // The fade readouts belong to the fades mode; hiding them also takes them out of chipTexts().
    chips_[3]->setVisible(fades);
    chips_[4]->setVisible(fades);

    static_cast<Ground*>(surface_)->setBorder(fades ? withAlpha(EditorColors::amber, 0.35) : QVChrome::border);
    // The cast gives both branches one pointer type, as the two panels are different classes.
    tools_->setCurrentWidget(fades ? static_cast<QWidget*>(fadesTools_) : marksTools_);
    // The hidden panel is refreshed as well, so it already shows current values when the mode
    // changes.
    marksTools_->refresh();
    fadesTools_->refresh();
    // Last, the editor gets the pad, the peaks and the mode through the sync given to setEditor().
    if (slot_) slot_->sync();
}

QStringList WaveformStudioView::chipTexts() const {
    QStringList texts;
    // isHidden() tells whether a chip was hidden on purpose, whereas isVisible() would be false
    // for all of them while the window is not on screen. The markers mode yields three texts, the
    // fades mode five.
    for (QLabel* chip : chips_)
        if (!chip->isHidden()) texts << chip->property("chipText").toString();
    return texts;
}

bool WaveformStudioView::followingPlayhead() const { return slot_->following(); }

// The signal does not say whose voices changed, so the model is asked about this pad each time;
// the slot follows the playhead while it sounds and stops when it does not.
void WaveformStudioView::followVoices() { slot_->follow(model_->sounding()); }

void WaveformStudioView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Closing deletes this view, so the handler returns at once and touches no member
        // afterwards.
        model_->close(false);
        return;
    }
    // Enter counts as Done except in a rename field, where it would otherwise close the studio in
    // the middle of naming the pad. Such a key press goes on to QWidget like any other.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !titleField_->hasFocus() &&
        !subtitleField_->hasFocus()) {
        model_->close(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qv
