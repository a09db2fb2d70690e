#pragma once
// One voice slot of the engine's pools: the player and effect nodes wired on its graph for the slot's
// life, and the state of the voice it sounds. Main thread only, as the engine that owns it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "engine/core/VoiceShift.h"
#include "model/CueEffects.h"
#include "model/SoundButton.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

namespace qv::audio {
class AudioFile;
class EffectNode;
class ParametricEQ;
class PcmBuffer;
class PlayerNode;
class Reverb;
} // namespace qv::audio

namespace qv {

class MiniDawDynamicsAudioUnit;

namespace engine {
class HousePlacementStage;
}

/// Which optional stages of a slot's chain are active now (player -> dyn -> eq -> pitch -> reverb -> bus).
/// Every stage but the time-pitch one is a node wired on the graph; time and pitch are shifted before
/// the player plays the audio (the player's own audio is the shifted one), never on the device thread.
struct CueEffectChain {
    bool dyn = false;
    bool eq = false;
    bool pitch = false;
    bool reverb = false;
    friend bool operator==(const CueEffectChain&, const CueEffectChain&) = default;
};

/// One voice slot: its player and effect nodes (attached to its graph for the slot's life) and the
/// sounding voice's state. Owned by its pool; timers and work items hold it weakly.
struct VoiceSlot {
    Uuid id = Uuid::random();
    std::shared_ptr<audio::PlayerNode> player;
    std::shared_ptr<audio::EffectNode> dynamics;           // null when no dynamics unit could be made
    std::shared_ptr<MiniDawDynamicsAudioUnit> dynamicsDSP; // the unit inside `dynamics`
    std::shared_ptr<audio::EffectNode> eq;                 // 15 bands
    std::shared_ptr<audio::EffectNode> reverbTone;         // 2 bands: high-pass, low-pass
    std::shared_ptr<audio::EffectNode> reverb;
    /// House pool only: lays a streamed voice onto its bus's house channels (last stage of the chain).
    std::shared_ptr<audio::EffectNode> placement;
    ReverbType reverbTypeLoaded = ReverbType::hall;
    CueEffectChain chain;

    bool busy = false;
    /// Counts the voices the slot has held: completions and timers of an earlier voice find another
    /// number and do nothing.
    std::uint64_t voice = 0;
    /// The voice's number in the published voice list. A voice whose audio is made again for its
    /// output's new rate keeps it, while `voice` moves on so that nothing of its old audio acts again.
    std::uint64_t listedVoice = 0;
    /// While its audio is made again for its output's new rate: the seconds of its range (counted on
    /// round a loop) where it goes on.
    std::optional<double> carriedFrom;
    std::optional<Uuid> buttonId;
    /// The pad as fired, for a voice that starts again where it was when its output changes rate.
    std::optional<SoundButton> button;
    std::string path;
    std::string title;
    double markIn = 0;
    double markOut = 0;
    float baseVolume = 1;
    float duckResidual = 0.35f;
    bool usesGlobalDuck = true;
    bool fading = false;
    bool fadingIn = false;
    bool isLooping = false;
    Date startedAt;
    double sampleRate = 44100;
    bool onMonitor = false;
    engine::WorkItemPtr endWork; // the end fade's start
    engine::WorkItemPtr startWork;
    engine::WorkItemPtr fadeTimer;
    engine::WorkItemPtr shiftWork;  // a change of rate or pitch waiting for the one before to take over
    engine::WorkItemPtr settleWork; // the rendering of a live change's shift, asked for once it has settled
    engine::WorkItemPtr moveWork;   // a move to the voice's rendering waiting for a change under way
    std::shared_ptr<audio::AudioFile> retainedFile;
    /// Rate and pitch: what the cue asks for (applyFX) and what the audio the player plays has.
    engine::VoiceShift wantedShift;
    engine::VoiceShift playingShift;
    /// The voice's audio before any shift, from which a change of rate or pitch goes on: its
    /// decoded frames (the cached buffer, or the voice's processed copy) or its file, and the range.
    struct Source {
        std::shared_ptr<const audio::PcmBuffer> buffer;
        bool processed = false; // a copy of the voice's own, not the cached buffer
        std::shared_ptr<audio::AudioFile> file;
        std::int64_t first = 0; // the range, in the buffer's or the file's frames
        std::int64_t count = 0;
        double rate = 0; // Hz of those frames
        /// Makes `buffer` when it is first needed (a processed copy of a voice that plays audio
        /// rendered ahead); the range is then the whole of it.
        std::function<std::shared_ptr<const audio::PcmBuffer>()> make;
    } source;
    /// Where the player's time is in the range (engine-rate frames), one point per change of rate.
    std::vector<engine::ShiftPoint> timeline;
    /// Plays (or is to play) audio rendered ahead at its shift: no stretcher runs for it.
    bool rendered = false;
    /// The player frame at which a voice fired before its rendering was there moves over to it; -1 for none.
    std::int64_t renderedFrom = -1;
    double endFade = 0;                // seconds of the end fade armed, 0 for none
    EngineFiring::EndedAction onEnded; // until the voice reaches its end
    std::uint64_t underruns = 0;       // this voice's, as published
    std::uint64_t underrunsSeen = 0;   // the player's count when last looked at

    audio::ParametricEQ& eqUnit() const;
    audio::ParametricEQ& reverbToneUnit() const;
    audio::Reverb& reverbUnit() const;
    engine::HousePlacementStage* placementStage() const;
    /// Cancels and drops the start, end and fade work, so none of it runs for this voice again.
    void cancelWork();
};

} // namespace qv
