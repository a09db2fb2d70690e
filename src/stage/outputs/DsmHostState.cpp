#include "stage/outputs/DsmHostState.h"

namespace qv {

DsmHostState& DsmHostState::shared() {
    // Lives for the process, like the windows that read it.
    static auto* state = new DsmHostState;
    return *state;
}

DsmHostState::DsmHostState(QObject* parent) : QObject(parent) {}

DsmHostState::~DsmHostState() {
    if (video_) video_->release();
}

template <class T> void DsmHostState::assign(T& field, T value, void (DsmHostState::*signal)()) {
    if (field == value) return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void DsmHostState::setVideoActive(bool on) { assign(videoActive_, on, &DsmHostState::videoActiveChanged); }
void DsmHostState::setVideoTitle(const QString& title) { assign(videoTitle_, title, &DsmHostState::videoTitleChanged); }
void DsmHostState::setBlackout(bool on) { assign(blackout_, on, &DsmHostState::blackoutChanged); }
void DsmHostState::setStageMessage(const QString& message) {
    assign(stageMessage_, message, &DsmHostState::stageMessageChanged);
}
void DsmHostState::setMessageFlash(bool on) { assign(messageFlash_, on, &DsmHostState::messageFlashChanged); }
void DsmHostState::setMessageFlashRed(bool on) { assign(messageFlashRed_, on, &DsmHostState::messageFlashRedChanged); }
void DsmHostState::setCueLight(DsmCueLight light) { assign(cueLight_, light, &DsmHostState::cueLightChanged); }
void DsmHostState::setGravity(DsmVideoFit fit) { assign(gravity_, fit, &DsmHostState::gravityChanged); }

void DsmHostState::setVideo(std::unique_ptr<DsmHostVideo> video) {
    if (video_) video_->release();
    video_ = std::move(video);
}

void DsmHostState::clearVideo() {
    // Observers first, then the player: one is only ever removed from the player that made it.
    if (auto gone = std::move(video_)) gone->release();
    videoActive_ = false;
    videoTitle_.clear();
    // Published even when unchanged: a view that missed a change draws the stage canvas again.
    emit videoActiveChanged();
    emit videoTitleChanged();
    emit changed();
    didFade = false;
    loop = false;
}

} // namespace qv
