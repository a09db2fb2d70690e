/*
 * Builds the five cards of the video settings from top to bottom and ties their controls to three
 * objects: the show document, the clocks and the stage output controller. A control writes to one
 * of them at once, and refresh() reads the show options and the DSM button's label back when the
 * options or the stage windows change. The now-playing card and the display editor are handed the
 * controller's engine or the controller itself, and refresh() leaves them alone.
 */
#include "settings/panes/VideoPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

#include "model/stage/DsmVideo.h"
#include "settings/SettingsControls.h"
#include "shell/widgets/SettingsCard.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/videodesk/VideoDisplayEditor.h"
#include "stage/videodesk/VideoNowPlayingCard.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

// Both lists run parallel to the pickers' labels: index 0 is aspect beside "Fit (letterbox)" and
// index 2 is stretch beside "Stretch". Reordering one without the other would store a different
// choice from the one shown.
constexpr std::array kFits{DsmVideoFit::aspect, DsmVideoFit::fill, DsmVideoFit::stretch};
constexpr std::array kEndActions{DsmVideoEndAction::black, DsmVideoEndAction::holdLast, DsmVideoEndAction::confidence};

// Gives the picker row for a stored value, so stretch in kFits gives 2. A value that is not in the
// list falls back to 0, the first row, which keeps the picker from going blank.
template <class E, std::size_t N> int videoCaseIndex(const std::array<E, N>& cases, E value) {
    const auto it = std::find(cases.begin(), cases.end(), value);
    return it == cases.end() ? 0 : int(it - cases.begin());
}

QComboBox* videoPicker(const QStringList& items, const QString& name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

} // namespace

// Built on the first call and shared afterwards, so the reference stays valid. The order must
// follow kFits.
const QStringList& VideoPane::fitLabels() {
    static const QStringList labels{"Fit (letterbox)", "Fill", "Stretch"};
    return labels;
}

// The order must follow kEndActions, as the picker passes on only a row number.
const QStringList& VideoPane::endActionLabels() {
    static const QStringList labels{"Black", "Hold last frame", "Back to confidence"};
    return labels;
}

VideoPane::VideoPane(ShowDocument& document, Clocks& clocks, SurfacePushController& outputs, QWidget* parent)
    : QWidget(parent), document_(document), clocks_(clocks), outputs_(outputs) {
    // The column must exist before the build functions run, because each one adds its card to it,
    // and the order of those calls is the order of the cards.
    column_ = settingsColumn(this, QStringLiteral("videoPane"));
    buildSoundtrackCard();
    buildNowPlayingCard();
    buildDisplaysCard();
    buildDefaultsCard();
    buildDsmCard();

    connect(&document_, &ShowDocument::showOptionsChanged, this, &VideoPane::refresh);
    // Windows can open or close from outside this pane, and the label of the DSM button has to
    // follow.
    connect(&outputs_, &SurfacePushController::windowsChanged, this, &VideoPane::refresh);
    // The card was given the engine that existed when it was built, so a replacement has to be
    // passed on here; refresh() does not do it.
    connect(&outputs_, &SurfacePushController::videoEngineChanged, this,
            [this] { nowPlaying_->setEngine(outputs_.videoEngine()); });
    refresh();
}

void VideoPane::buildSoundtrackCard() {
    auto* card = column_->add(new SettingsCard(
        "Soundtrack", QStringLiteral("The house mix stays on the cue graph. This only silences the movie file\u2019s "
                                     "own audio.")));
    // The mute is written through the clocks, yet refresh() reads it from the show options as
    // dsmMuteVideoAudio. The overlay toggle in the DSM card is split the same way.
    mute_ = card->add(settingsToggle("Mute video soundtrack", QStringLiteral("videoMuteSoundtrack"),
                                     [this](bool on) { clocks_.setVideoSoundtrackMuted(on); }));
    card->add(settingsNote("On for both the downstage monitor and a display window. Turn it off only when the "
                           "picture file itself should be heard."));
}

void VideoPane::buildNowPlayingCard() {
    auto* card =
        column_->add(new SettingsCard("Now playing", QStringLiteral("Stopping picture does not stop a sound cue.")));
    // Across the card: its size policy is read when it joins.
    nowPlaying_ = new VideoNowPlayingCard(outputs_.videoEngine());
    nowPlaying_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->add(nowPlaying_);
    auto* desk =
        settingsButton("Video Desk\u2026", QStringLiteral("videoOpenDesk"), [this] { outputs_.openVideoDesk(); });
    auto* stopAll = settingsButton("Stop all picture", QStringLiteral("videoStopAll"), [this] { outputs_.stopAll(); });
    card->addLayout(settingsButtonRow({desk, stopAll}));
}

void VideoPane::buildDisplaysCard() {
    auto* card = column_->add(new SettingsCard(
        "Displays", QStringLiteral("Name a screen, then aim a cue at it from Cue Editor \u2192 Video. Default is where "
                                   "an untargeted cue opens.")));
    displays_ = new VideoDisplayEditor(outputs_, clocks_);
    displays_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->add(displays_);
}

void VideoPane::buildDefaultsCard() {
    auto* card = column_->add(new SettingsCard(
        "Show defaults", QStringLiteral("Used when a cue does not set its own fit or ending. Per-cue loop, opacity, "
                                        "and fade stay on the cue.")));
    fit_ = videoPicker(fitLabels(), QStringLiteral("videoFit"));
    // QComboBox sends activated only for a choice made by the user, not for an index set by code,
    // so refresh() cannot write a value back through this handler.
    connect(fit_, &QComboBox::activated, this, [this](int i) {
        // The array's operator[] does not check its index, so the row is first held within 0 to 2:
        // -1 would become 0 and 5 would become 2.
        const DsmVideoFit fit = kFits[std::size_t(std::clamp(i, 0, int(kFits.size()) - 1))];
        document_.setVideoFit(fit);
    });
    card->addLayout(settingsRow("Fit", fit_));
    endAction_ = videoPicker(endActionLabels(), QStringLiteral("videoEndAction"));
    // Works as the fit picker does, with the row held within the bounds of kEndActions.
    connect(endAction_, &QComboBox::activated, this, [this](int i) {
        const DsmVideoEndAction end = kEndActions[std::size_t(std::clamp(i, 0, int(kEndActions.size()) - 1))];
        document_.setVideoEndAction(end);
    });
    card->addLayout(settingsRow("When it ends", endAction_));
    card->add(settingsNote("Hold last frame leaves the picture up. Black and Back to confidence clear a loose window. "
                           "On the DSM, Back to confidence returns the stage readout."));
}

void VideoPane::buildDsmCard() {
    auto* card = column_->add(new SettingsCard(
        "Downstage monitor", QStringLiteral("How a video cue meets the DSM. Layout, clocks, and the stage message "
                                            "stay under Surfaces and Edit DSM.")));
    autoPush_ = card->add(settingsToggle("Auto-push DSM on video", QStringLiteral("videoAutoPushDsm"),
                                         [this](bool on) { document_.setDsmAutoPushOnVideo(on); }));
    overlay_ = card->add(settingsToggle("Overlay title and clock on video", QStringLiteral("videoOverlayOnDsm"),
                                        [this](bool on) { clocks_.setDsmOverlayOnVideo(on); }));
    catchUntargeted_ =
        card->add(settingsToggle("Catch untargeted video when DSM is open", QStringLiteral("videoCatchUntargeted"),
                                 [this](bool on) { document_.setDsmCatchUntargetedVideo(on); }));
    // One button serves both directions, pushing the DSM or closing it. The refresh straight after
    // the call updates its label without waiting for a signal.
    dsm_ = settingsButton("Push DSM", QStringLiteral("videoPushDsm"), [this] {
        outputs_.pushOrCloseDsm();
        refresh();
    });
    auto* edit = settingsButton("Edit DSM\u2026", QStringLiteral("videoEditDsm"), [this] { outputs_.openDsmEditor(); });
    card->addLayout(settingsButtonRow({dsm_, edit}));
}

// Needs the finished cards, since it dereferences their widgets; the constructor therefore calls
// it last. It takes everything from the document and the controller, so it can be called again at
// any time after that.
void VideoPane::refresh() {
    const ShowOptions& o = document_.showOptions();
    setQuietly(mute_, o.dsmMuteVideoAudio);
    setQuietly(fit_, videoCaseIndex(kFits, o.dsmVideoFit));
    setQuietly(endAction_, videoCaseIndex(kEndActions, o.dsmVideoEndAction));
    setQuietly(autoPush_, o.dsmAutoPushOnVideo);
    setQuietly(overlay_, o.dsmOverlayOnVideo);
    setQuietly(catchUntargeted_, o.dsmCatchUntargetedVideo);
    showText(dsm_, QString::fromUtf8(outputs_.dsmButtonLabel()));
}

} // namespace qv
