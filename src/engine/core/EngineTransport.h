#pragma once
// What the engine renders with from the transport: the master, the pause, the duck, the fire path's
// defaults and switches, and the beat grid of quantized starts. The transport owns these values and hands
// them over as one record (AudioEngine::applyTransport); the engine keeps its render copy.

namespace qv {

struct EngineTransport {
    float masterVolume = 0.87f;
    bool paused = false;
    bool ducking = false;
    float duckAmount = 0.35f; // the level ducked beds are left at
    bool volumeNormalization = true;
    bool monitorMode = false; // automatic-bus cues play on the monitor graph
    double fadeInDefault = 1.0;
    double fadeOutDefault = 1.0;
    bool crossFade = false;
    bool autoFade = false;
    bool loopGlobal = false;
    bool quantizeStack = false;
    double quantizeBPM = 120;
    double quantizeBeats = 1;
    friend bool operator==(const EngineTransport&, const EngineTransport&) = default;
};

} // namespace qv
