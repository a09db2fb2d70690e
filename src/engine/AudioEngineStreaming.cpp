// Streaming long files: the streamed start (its file opened and read ahead on the cache queue), one pass
// of the played range per segment and a loop's re-arms, and the underrun counts of the players.
#include "engine/AudioEngine.h"

#include <QMetaObject>

#include <iostream>

#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/FileStream.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/TimePitchStream.h"

namespace qv {

bool AudioEngine::armSegment(const SlotPtr& slot, std::int64_t startFrame, std::uint32_t frameCount,
                             std::shared_ptr<audio::FileStream> stream) {
    if (!slot->retainedFile) return false;
    const audio::AudioGraphEngine& graph = slot->onMonitor ? *monitor_ : *broadcast_;
    // A pass readied before the engine changed its rate is made again; this one is left to the reader.
    if (!stream || stream->outputRate() != graph.sampleRate())
        stream = audio::FileStream::make(slot->retainedFile, startFrame, frameCount, graph.sampleRate());
    if (!stream) return false;
    if (!slot->isLooping) return slot->player->scheduleStream(std::move(stream), std::nullopt, endWhenPlayed(slot));

    std::weak_ptr<Slot> weak = slot;
    const std::uint64_t voice = slot->voice;
    // Notifier thread (which the graphs join before the engine goes): it only hands over to the main thread.
    auto rearm = [this, weak, voice, startFrame, frameCount](audio::PlayerNode::Completion how) {
        if (how != audio::PlayerNode::Completion::played) return;
        QMetaObject::invokeMethod(
            this,
            [this, weak, voice, startFrame, frameCount] {
                const SlotPtr s = weak.lock();
                if (!s || !s->busy || s->voice != voice || !s->isLooping) return;
                armSegment(s, startFrame, frameCount);
                if (!s->player->isPlaying()) s->player->play();
            },
            Qt::QueuedConnection);
    };
    return slot->player->scheduleStream(std::move(stream), std::nullopt, rearm);
}

void AudioEngine::completeFireOnSlotFromFile(const SlotPtr& slot, const SoundButton& button, const std::string& path,
                                             bool useMonitor, std::optional<double> fadeIn,
                                             std::optional<double> fadeOutDuration, double quantizeDelay,
                                             EndedAction onEnded, OpenedStream opened) {
    if (!slot) return;
    if (opened.silentStart)
        setLastFireNote("This pad\u2019s file is digital silence \u2014 re-bounce or re-record (bad export from an "
                        "earlier build)");
    else
        setLastFireNote(std::nullopt);

    const float startingVolume =
        setUpVoice(*slot, button, path, useMonitor, opened.start, opened.end, opened.sampleRate);
    slot->retainedFile = opened.file;
    slot->isLooping = button.loop || transport_.loopGlobal;

    // A streamed voice has no copy to place: its chain's placement stage lays it on its buses' channels,
    // with the same matrix a decoded voice is rendered with.
    if (!useMonitor && houseChannelCount_ >= 3)
        if (auto* placement = slot->placementStage())
            placement->setPlacement(housePlacement(houseSends(button.effects)));

    slot->source =
        Slot::Source{nullptr, false, opened.file, opened.startFrame, opened.frameCount, opened.sampleRate, {}};
    const double engineRate = (useMonitor ? *monitor_ : *broadcast_).sampleRate();
    double length = double(opened.frameCount) / opened.sampleRate;
    bool scheduled = false;
    if (opened.shifted) {
        // A stream of its own shifts the range (round and round for a loop) on the stream reader.
        slot->playingShift = engine::VoiceShift{opened.shifted->rate(), opened.shifted->cents()};
        if (const auto frames = opened.shifted->length()) length = double(*frames) / engineRate;
        scheduled = slot->player->scheduleStream(std::move(opened.shifted), std::nullopt,
                                                 slot->isLooping ? nullptr : endWhenPlayed(slot));
    } else {
        // A loop keeps one pass queued ahead, so each re-arm lands before the pass playing now ends.
        scheduled =
            armSegment(slot, opened.startFrame, opened.frameCount, std::move(opened.firstPass)) &&
            (!slot->isLooping || armSegment(slot, opened.startFrame, opened.frameCount, std::move(opened.secondPass)));
    }
    slot->timeline = {engine::ShiftPoint{0, 0, double(slot->playingShift.rate)}};
    if (!scheduled) {
        std::cout << "Quorvales: stream schedule failed " << path << std::endl;
        hardStop(*slot, useMonitor);
        setLastFireNote("Could not open audio file for playback");
        return;
    }

    double fadeInLength = 0;
    if (fadeIn && *fadeIn > 0.001)
        fadeInLength = *fadeIn;
    else if (button.effects.fadeIn > 0.001)
        fadeInLength = button.effects.fadeIn;
    const double delay = std::max(quantizeDelay, 0.0);
    startVoice(slot, useMonitor, delay, fadeInLength, startingVolume);

    if (!slot->isLooping)
        armVoiceEnd(slot, length, endFadeLength(button.effects, fadeOutDuration), delay, std::move(onEnded));
    if (slot->wantedShift != slot->playingShift)
        shiftLive(slot);
    else if (opened.shifted || !slot->playingShift.identity())
        joinSegments(slot);
    publishVoices();
}

// ---- underruns ------------------------------------------------------------------------------------------

bool AudioEngine::takeUnderruns(Slot& slot) {
    const std::uint64_t count = slot.player->underruns();
    const std::uint64_t fresh = count - slot.underrunsSeen;
    if (fresh == 0) return false;
    slot.underrunsSeen = count;
    streamUnderruns_[slot.onMonitor ? 1 : 0] += fresh;
    if (!slot.busy) return true;
    if (slot.underruns == 0)
        std::cout << "Quorvales: stream underrun: \"" << slot.title << "\" is waiting for its file " << slot.path
                  << std::endl;
    slot.underruns += fresh;
    return true;
}

void AudioEngine::collectUnderruns() {
    bool changed = false;
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool)
            changed = takeUnderruns(*slot) || changed;
    for (int m = 0; m < 2; ++m) {
        // A reopened stream counts from 0 again; the engine's count goes on.
        const std::uint64_t count = (m ? monitor_ : broadcast_)->outputNode()->underruns();
        const std::uint64_t fresh = count >= deviceUnderrunsSeen_[m] ? count - deviceUnderrunsSeen_[m] : count;
        deviceUnderrunsSeen_[m] = count;
        if (fresh == 0) continue;
        if (deviceUnderruns_[m] == 0)
            std::cout << "Quorvales: the " << (m ? "monitor" : "house") << " device underran" << std::endl;
        deviceUnderruns_[m] += fresh;
        changed = true;
    }
    if (!changed) return;
    publishVoices();
    emit underrunsChanged();
}

} // namespace qv
