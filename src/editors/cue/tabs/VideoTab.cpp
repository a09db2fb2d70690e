/*
 * Builds the video page and keeps it in step with the pad held by the model. User input travels
 * through model_.edit into the pad, and the model's changed signal brings the values back through
 * refresh. The fields of VideoCueOptions take a narrower path, options and then editVideoOptions,
 * where the numbers are clamped. The surface list has a life of its own: refreshSurfaces re-reads
 * it on a model change, on a notice from the video service, when the page is shown and just before
 * the picker opens. Entries and picker items must stay in the same order, because a pick is
 * resolved by index.
 */
#include "editors/cue/tabs/VideoTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/tabs/TabControls.h"
#include "editors/cue/tabs/TabWidgets.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/StageOutputs.h"
#include "store/core/PlaybackServices.h"
#include "store/playback/Playback.h"

namespace qv {

namespace {

// The same limit bounds the stepper and the clamp in editVideoOptions, so the control cannot offer
// a value that the edit would then cut.
constexpr double kFadeInMax = 8, kFadeInStep = 0.1;
// Both the value stored for the fixed downstage entry and the name filtered out of the listed
// surfaces, which keeps that entry from appearing twice.
const std::string kDsmName = "DSM";

/// A menu picker that reads its entries again just before it opens: surfaces come and go elsewhere.
class FreshComboBox final : public QComboBox {
public:
    FreshComboBox(std::function<void()> beforeOpening, QWidget* parent)
        : QComboBox(parent), beforeOpening_(std::move(beforeOpening)) {}
    // The callback has to run before the base call: the popup is built from the items present at
    // that moment, so a later refresh would open it on the old list.
    void showPopup() override {
        if (beforeOpening_) beforeOpening_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> beforeOpening_;
};

/// A titled picker row.
QHBoxLayout* videoPickerRow(const QString& title, QComboBox* picker, QWidget* parent) {
    // The row has no parent yet; the caller must add it to a layout, which then owns it. The fixed
    // caption width makes the pickers of successive rows start at the same x, and the stretch
    // takes the leftover width.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* caption =
        editorLabel(title, QVFonts::system(11), toQColor(QVColor::text), parent, Qt::AlignLeft | Qt::AlignVCenter);
    caption->setFixedWidth(84);
    row->addWidget(caption);
    picker->setFont(QVFonts::system(11));
    picker->setMinimumWidth(180);
    row->addWidget(picker);
    row->addStretch(1);
    return row;
}

// Index 0 stands for "no value", so an enumerator with value n sits at index n + 1: value 1 shows
// as index 2 and comes back as 1. The picker's texts after the first must therefore follow the
// enum's numeric order from 0. An index of -1 also reads as no value.
template <class E> int optionalIndex(const std::optional<E>& value) { return value ? int(*value) + 1 : 0; }
template <class E> std::optional<E> fromOptionalIndex(int index) {
    return index > 0 ? std::optional<E>(E(index - 1)) : std::nullopt;
}

} // namespace

// With surfaces Left, DSM and Right the result is Default, DSM (downstage), Left, Right. The two
// fixed entries come first, so "Default" is at index 0 even when the list is empty.
std::vector<VideoSurfaceEntry> videoSurfaceEntries(const std::vector<VideoSurface>& surfaces) {
    std::vector<VideoSurfaceEntry> entries{{QStringLiteral("Default"), ""},
                                           {QStringLiteral("DSM (downstage)"), kDsmName}};
    for (const VideoSurface& s : surfaces)
        if (s.name != kDsmName) entries.push_back({QString::fromStdString(s.name), s.name});
    return entries;
}

// A pad without a surface is looked up as "", which is the value of "Default", so it gives 0. With
// the entries Default, DSM, Left, Right, the name Right gives 3. If two entries hold the same
// name, the first one wins.
int videoSurfaceIndex(const std::vector<VideoSurfaceEntry>& entries, const std::optional<std::string>& surface) {
    const std::string value = surface.value_or("");
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.value == value; });
    return it == entries.end() ? -1 : int(it - entries.begin());
}

bool videoFullscreenApplies(const SoundButton& pad) { return !isDsmSurfaceName(pad.videoSurface); }

// The change works on a copy and the clamps run after it, so a caller may set any number: a
// fade-in of 9.5 is stored as 8 and an opacity of -0.2 as 0. The copy is written back even when
// nothing differs, which gives a pad without options a stored set.
void editVideoOptions(SoundButton& pad, const std::function<void(VideoCueOptions&)>& change) {
    VideoCueOptions o = pad.videoOptions.value_or(VideoCueOptions{});
    change(o);
    o.opacity = std::clamp(o.opacity, 0.0, 1.0);
    o.fadeInSec = std::clamp(o.fadeInSec, 0.0, kFadeInMax);
    pad.videoOptions = o;
}

// The model is held by reference and must outlive this page. Controls are created from top to
// bottom, and the first refresh comes last because it touches nearly all of them.
VideoTab::VideoTab(CueEditorModel& model, std::shared_ptr<StageOutputs> stage, QWidget* parent)
    : QWidget(parent), model_(model), stage_(std::move(stage)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(tabCaption(QStringLiteral("Pick a display surface. \u201cDSM\u201d pushes video onto the "
                                                "Downstage Monitor (confidence + video)."),
                                 10, this));

    // Must exist before the surface observer below is registered, since refreshSurfaces uses this
    // picker without a null check.
    surface_ = new FreshComboBox([this] { refreshSurfaces(); }, this);
    // activated comes from a user's choice and not from setCurrentIndex, so showing the pad's
    // surface does not write it back.
    connect(surface_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= entries_.size()) return;
        // Taken as a copy because the edit can lead to refreshSurfaces, which may replace entries_
        // while the value is still in use.
        const std::string value = entries_[std::size_t(index)].value;
        // The empty value of "Default" is stored as no surface at all, so choosing it puts the pad
        // back in the same state as one that never named a surface.
        model_.edit([&](SoundButton& b) { b.videoSurface = value.empty() ? std::nullopt : std::optional(value); },
                    CueEditorModel::Push::none);
    });
    column->addLayout(videoPickerRow(QStringLiteral("Surface"), surface_, this));
    // A display renamed, added or removed on the video desk shows here at once.
    model_.store().playback.playbackServices().video->observeSurfaces(this, [this] { refreshSurfaces(); });

    fullscreen_ = tabCheckBox(QStringLiteral("Fullscreen on fire"), 11, this);
    // clicked, unlike toggled, is not emitted by setChecked, so refresh cannot trigger an edit. A
    // click stores an explicit true or false in place of an unset value.
    connect(fullscreen_, &QCheckBox::clicked, this, [this](bool on) {
        model_.edit([on](SoundButton& b) { b.videoFullscreen = on; }, CueEditorModel::Push::none);
    });
    column->addWidget(fullscreen_);

    fit_ = new QComboBox(this);
    fit_->addItems({QStringLiteral("Show default"), QStringLiteral("Fit (letterbox)"), QStringLiteral("Fill"),
                    QStringLiteral("Stretch")});
    // activated, not currentIndexChanged: choosing "Show default" again still creates the options.
    connect(fit_, &QComboBox::activated, this, [this](int index) {
        // Picking "Fill", index 2, stores the enumerator with value 1; index 0 clears the field
        // again.
        options([index](VideoCueOptions& o) { o.fit = fromOptionalIndex<DsmVideoFit>(index); });
    });
    column->addLayout(videoPickerRow(QStringLiteral("Fit"), fit_, this));

    end_ = new QComboBox(this);
    end_->addItems({QStringLiteral("Show default"), QStringLiteral("Black"), QStringLiteral("Hold last frame"),
                    QStringLiteral("Back to confidence")});
    connect(end_, &QComboBox::activated, this, [this](int index) {
        options([index](VideoCueOptions& o) { o.endAction = fromOptionalIndex<DsmVideoEndAction>(index); });
    });
    column->addLayout(videoPickerRow(QStringLiteral("When it ends"), end_, this));

    loop_ = tabCheckBox(QStringLiteral("Loop"), 11, this);
    connect(loop_, &QCheckBox::clicked, this, [this](bool on) { options([on](VideoCueOptions& o) { o.loop = on; }); });
    column->addWidget(loop_);

    auto* opacityRow = new QHBoxLayout;
    opacityRow->setSpacing(8);
    opacityRow->addWidget(editorLabel(QStringLiteral("Opacity"), QVFonts::system(11), toQColor(QVColor::text), this,
                                      Qt::AlignLeft | Qt::AlignVCenter));
    // The slider keeps no link to a particular options object: it reads through the first function
    // and writes through the second, so it also works while the pad has no options and the
    // defaults are shown.
    opacity_ = new BoundSlider({[this] { return model_.button().videoOptions.value_or(VideoCueOptions{}).opacity; },
                                [this](double v) { options([v](VideoCueOptions& o) { o.opacity = v; }); }},
                               0, 1, this);
    opacityRow->addWidget(opacity_, 1);
    opacityText_ = editorLabel({}, QVFonts::mono(11), toQColor(QVColor::text), this);
    // A fixed width keeps the slider's length steady while the text changes between, say, one and
    // three digits.
    opacityText_->setFixedWidth(36);
    opacityText_->setAlignment(Qt::AlignCenter);
    opacityRow->addWidget(opacityText_);
    column->addLayout(opacityRow);

    fadeIn_ = new TabStepper(
        [this] {
            return QString::asprintf("Fade in %.1fs",
                                     model_.button().videoOptions.value_or(VideoCueOptions{}).fadeInSec);
        },
        {[this] { return model_.button().videoOptions.value_or(VideoCueOptions{}).fadeInSec; },
         [this](double v) { options([v](VideoCueOptions& o) { o.fadeInSec = v; }); }},
        0, kFadeInMax, kFadeInStep, this);
    auto* fadeRow = new QHBoxLayout;
    fadeRow->addWidget(fadeIn_);
    fadeRow->addStretch(1);
    column->addLayout(fadeRow);

    column->addWidget(tabCaption(QStringLiteral("In and out follow this cue\u2019s trim. DSM playback stays muted when "
                                                "Mute video audio is on, so the house graph keeps the sound."),
                                 10, this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    markVideo_ = miniButton(QStringLiteral("Mark pad as Video cue"), this);
    // Changes the kind and nothing else; the following refresh hides the button.
    connect(markVideo_, &QAbstractButton::clicked, this,
            [this] { model_.edit([](SoundButton& b) { b.kind = ButtonKind::video; }, CueEditorModel::Push::none); });
    buttons->addWidget(markVideo_);
    pushDsm_ = miniButton(QStringLiteral("Push DSM now"), this);
    // Opens the stage window at once; the pad is not changed and nothing plays.
    connect(pushDsm_, &QAbstractButton::clicked, this, [this] {
        if (stage_) stage_->openDsm();
    });
    buttons->addWidget(pushDsm_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(&model_, &CueEditorModel::changed, this, &VideoTab::refresh);
    refresh();
}

// The common route for fit, end action, loop, opacity and fade-in, so that none of them bypasses
// the clamps.
void VideoTab::options(const std::function<void(VideoCueOptions&)>& change) {
    // Used at the pad's next fire: nothing to push now.
    model_.edit([&](SoundButton& b) { editVideoOptions(b, change); }, CueEditorModel::Push::none);
}

void VideoTab::refreshSurfaces() {
    auto entries = videoSurfaceEntries(model_.store().playback.playbackServices().video->surfaces());
    // clear, addItem and setCurrentIndex would otherwise announce index changes that no user made.
    const QSignalBlocker quiet(surface_);
    // The items are rebuilt just when the list differs; the selection below is set either way,
    // since the pad's surface can change while the list stays the same.
    if (entries != entries_) {
        entries_ = std::move(entries);
        surface_->clear();
        for (const VideoSurfaceEntry& e : entries_)
            surface_->addItem(e.title);
    }
    // A name no surface has any more stays stored; the picker then shows no entry.
    surface_->setCurrentIndex(videoSurfaceIndex(entries_, model_.button().videoSurface));
}

// The other controls follow the model's changed signal, so showing the page needs to re-read just
// the surfaces.
void VideoTab::showEvent(QShowEvent* event) {
    refreshSurfaces();
    QWidget::showEvent(event);
}

void VideoTab::refresh() {
    const SoundButton& pad = model_.button();
    // Defaults are read into a local copy for display; looking at the page does not give the pad
    // stored options.
    const VideoCueOptions o = pad.videoOptions.value_or(VideoCueOptions{});
    refreshSurfaces();
    {
        const QSignalBlocker quiet(fullscreen_);
        // A pad that has never set this shows as checked.
        fullscreen_->setChecked(pad.videoFullscreen.value_or(true));
    }
    // On the downstage monitor the box is greyed but still shows the stored choice, which is back
    // in use when another surface is picked.
    fullscreen_->setEnabled(videoFullscreenApplies(pad));
    // Both pickers keep "Show default" at index 0, so one loop can serve them.
    for (auto [picker, index] : {std::pair{fit_, optionalIndex(o.fit)}, std::pair{end_, optionalIndex(o.endAction)}}) {
        const QSignalBlocker quiet(picker);
        picker->setCurrentIndex(index);
    }
    {
        const QSignalBlocker quiet(loop_);
        loop_->setChecked(o.loop);
    }
    opacity_->refresh();
    const QString percent = wholePercent(o.opacity);
    // Setting the text just on a difference spares a repaint when the rounded percentage stays the
    // same.
    if (opacityText_->text() != percent) opacityText_->setText(percent);
    fadeIn_->refresh();
    markVideo_->setVisible(pad.kind != ButtonKind::video);
}

QString VideoTab::opacityText() const { return opacityText_->text(); }

} // namespace qv
