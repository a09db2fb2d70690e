#pragma once
// The engine as the fire path sees it: pads fired onto voices, the voices sounding, the stops and fades
// of the operator's commands, and the transport's values the engine renders with. AudioEngine implements
// it; code that fires or stops and needs no more of the engine includes this header only.
//
// Threads: main thread only, every operation.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineTransport.h"
#include "model/CueEffects.h"
#include "model/SoundButton.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

namespace qv {

class AudioEngine;

class EngineFiring {
public:
    /// Runs with the pad's id when its voice reaches its end by itself (the end fade starts, or the last
    /// frame has played); never for a stop.
    using EndedAction = std::function<void(const Uuid&)>;
    /// Runs on the main thread with why (audio::unplayableReason) when a fire starts no voice
    /// because its file cannot be played.
    using FailedAction = std::function<void(const std::string& why)>;
    /// Why a fire failed when its file was not read within the engine's bound.
    static constexpr const char* kDiskDidNotAnswer = "its disk did not answer";

    /// One busy slot as published.
    struct VoiceInfo {
        Uuid id;       // the slot's id (stable per slot)
        /// Which of the slot's voices this is: a voice that takes the slot of one stopped within the same
        /// call is told from it by this alone.
        std::uint64_t voice = 0;
        Uuid buttonId; // the pad's id; a fresh one for a slot without a pad
        std::string title;
        std::string path;
        double markIn = 0;
        double markOut = 0;
        Date startedAt;
        double sampleRate = 0;
        bool onMonitor = false;
        bool fading = false;
        bool fadingIn = false;
        bool isLooping = false;
        /// Blocks of this voice that went silent because its file was not read in time.
        std::uint64_t underruns = 0;
        friend bool operator==(const VoiceInfo&, const VoiceInfo&) = default;
    };

    /// The engine's firing face (a reference to the engine itself; no work is done).
    static EngineFiring& of(AudioEngine& engine);

    // ---- Firing
    /// Starts a voice of the pad: at once from the decoded-audio cache, else once its share's threads have
    /// decoded the file (or readied a long one for streaming). The call itself asks the disk nothing: it
    /// goes by what the last look-up found (knownFile). A file that cannot play starts nothing and runs
    /// `onFailed`, and nothing sounding is stopped for it when its path leads to no regular file with bytes
    /// in it: within the call when that was known, else once the read's look-up has found it; a file found
    /// unreadable says so once the read has failed. Fades in seconds.
    virtual void play(const SoundButton& button, bool multiPlay, std::optional<double> fadeIn = std::nullopt,
                      std::optional<double> fadeOutDuration = std::nullopt, EndedAction onEnded = {},
                      FailedAction onFailed = {}) = 0;
    /// Live update of every busy slot playing the pad. A new rate or pitch is heard within a few
    /// hundredths of a second and a crossfade: the voice goes on from where it is.
    virtual void updateEffects(const Uuid& buttonId, const CueEffects& effects) = 0;
    /// Seconds a quantized fire made now would wait for the beat grid; 0 without quantize.
    virtual double peekQuantizeDelay() const = 0;
    /// What a fire last had to say of its file (it would not open, it is silent); nothing when it had nothing.
    virtual const std::optional<std::string>& lastFireNote() const = 0;

    // ---- The voices sounding
    /// The busy slots as last published (house pool first).
    virtual const std::vector<VoiceInfo>& voices() const = 0;
    /// Some voice sounds and the transport is not paused.
    virtual bool isPlaying() const = 0;
    virtual std::optional<VoiceInfo> nowPlaying() const = 0;
    virtual bool isButtonPlaying(const Uuid& buttonId) const = 0;

    // ---- Stops and fades
    /// Hard-stops every busy voice (the house pool first), clears the pause and publishes.
    virtual void stopAllVoices() = 0;
    /// Fades every busy voice out over `seconds`, clears the pause and publishes. Paused voices are silent:
    /// fading them would mean resuming them first, so then every voice stops at once (stopAllVoices).
    virtual void fadeAllBusy(double seconds) = 0;
    /// Fires still reading their file when everything is stopped never start: a Stop must not be
    /// followed by the sound it stopped.
    virtual void dropPendingFires() = 0;
    /// Hard-stops the busy voices of the pad (of every pad without one), house pool first.
    virtual void hardStopPad(const std::optional<Uuid>& padId) = 0;
    /// Fades the slot's voice out over `duration` seconds, then stops it.
    virtual void fadeOut(const Uuid& slotId, double duration) = 0;
    /// The busy slot last in pool order (house pool first); nothing when none is busy.
    virtual std::optional<Uuid> lastBusySlot() const = 0;
    virtual bool isSlotBusy(const Uuid& slotId) const = 0;

    // ---- The transport
    /// The transport's values as the engine renders with them.
    virtual const EngineTransport& transport() const = 0;
    /// Takes the transport's values: the master goes to both bus mixers on every call (and notifies); a
    /// change of the pause goes to every busy slot's player, of the duck or its level to every sounding
    /// voice; the rest are read by the next fire.
    virtual void applyTransport(const EngineTransport& transport) = 0;

protected:
    // Never deleted through a face: the engine's owner deletes it as the engine.
    ~EngineFiring() = default;
};

} // namespace qv
