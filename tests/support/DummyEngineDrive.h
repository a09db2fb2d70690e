#pragma once
// Drives an AudioEngine on the dummy backend's manual clock, for the engine's and the store's rigs: the
// test application, the standard test device, block-by-block rendering with the engine clock following
// the device clock, and delivery of queued main-thread results.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/AudioEngine.h"
#include "engine/core/EngineClock.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "support/CoreApp.h"

namespace qv::test {

/// A stereo (or wider) 48 kHz device with 256-frame blocks.
inline audiohw::DummyDeviceConfig dummyTestDevice(int channels = 2) {
    audiohw::DummyDeviceConfig c;
    c.uid = "main";
    c.name = "Main";
    c.outputChannels = channels;
    c.sampleRate = 48000;
    c.bufferFrameSize = 256;
    return c;
}

class DummyEngineDrive {
public:
    static constexpr double kRate = 48000;
    static constexpr int kBlock = 256;

    virtual ~DummyEngineDrive() = default;

    /// Runs the queued main-thread calls and graph notifications until nothing is left to do.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            drivenEngine().deliverNotifications();
            QCoreApplication::processEvents();
        }
    }

    /// Renders `frames` frames, block by block; the engine clock follows the device clock.
    void pumpFrames(std::int64_t frames) {
        pumpFrames(frames, [this](std::int64_t n) { drivenHardware().pump(n); });
    }
    /// The same, with `render(n)` rendering each block on the device (to watch the render calls alone).
    template <class Render> void pumpFrames(std::int64_t frames, Render&& render) {
        while (frames > 0) {
            const std::int64_t n = std::min<std::int64_t>(frames, kBlock);
            // Streamed segments read ahead on the graphs' reader threads; faster than real time they are
            // filled here, so a test never hears a reader that fell behind (unless it wants to).
            if (primeStreams) {
                drivenEngine().broadcast().primeStreams();
                drivenEngine().monitor().primeStreams();
            }
            render(n);
            drivenClock().advance(double(n) / deviceRate);
            settle();
            frames -= n;
        }
    }
    void advance(double seconds) { pumpFrames(std::int64_t(std::llround(seconds * deviceRate))); }

    /// Delivers queued results (decodes on the cache queue) until `done` holds; false when it never does.
    /// Blocks in the event loop until the next event arrives; the guard timer only breaks a hang (under
    /// load a decode may take seconds).
    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            settle();
            if (done()) return true;
            QTimer guard;
            guard.setSingleShot(true);
            guard.start(20000);
            QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
            if (!guard.isActive()) break;
        }
        settle();
        return done();
    }

    /// After a device came or went (or at the start): runs the clock a quarter second at a time, with the
    /// hardware's notes of the change told and the device work settled, until the device list is no longer
    /// being re-read and `listed` holds; false when it never does. The notes come first: a list that looks
    /// as wanted before the note of its change was even told (a device gone and another come) is the old one.
    bool waitForDeviceList(const std::function<bool()>& listed = [] { return true; }) {
        for (int i = 0; i < 60; ++i) {
            drivenHardware().waitForDeviceListNotes(); // told on the hardware's listener thread, late when busy
            advance(0.25);
            drivenEngine().settleDeviceWork();
            settle();
            if (!drivenEngine().devicesBusy() && listed()) return true;
        }
        return false;
    }

    /// Off, the streams are fed by the graphs' readers alone, as in a show: a test of slow files paces
    /// the blocks itself.
    bool primeStreams = true;
    /// The rate (Hz) the device renders at, which the engine clock follows frame by frame: a test that
    /// changes the device's rate sets it too.
    double deviceRate = kRate;

protected:
    virtual AudioEngine& drivenEngine() = 0;
    virtual audiohw::DummyAudioHardware& drivenHardware() = 0;
    virtual engine::ManualEngineClock& drivenClock() = 0;
};

} // namespace qv::test
