/*
 * Declares the editor preview that owns a private engine and borrows the house engine. Views work
 * through the MiniDawPreview interface, so the engine types are only forward declared here and
 * their headers stay out of whatever includes this one.
 */
#pragma once
// The Audio Editor's preview on its own engine (only AppStore builds it).
#include "store/core/MiniDawPreview.h"

#include <memory>

namespace qv {

class AudioEngine;
namespace minidaw {
class MiniDawEngine;
}

class EngineMiniDawPreview final : public MiniDawPreview {
    Q_OBJECT
public:
    /// A preview on the house hardware, routed to the house (broadcast) output device.
    EngineMiniDawPreview(AudioEngine& house, QObject* parent = nullptr);
    // Defined in the source file, where MiniDawEngine is a complete type; an inline default here
    // would not compile for includers that only see the declaration.
    ~EngineMiniDawPreview() override;

    bool isPlaying() const override;
    double playhead() const override;
    void setPlayhead(double seconds) override;
    double displayPlayhead() const override;
    std::string transportNote() const override;
    bool loopEnabled() const override;
    void setLoopEnabled(bool on) override;
    double loopStart() const override;
    void play(const MiniDawSession& session, double from, std::optional<double> until,
              std::optional<bool> loop) override;
    void stop() override;
    void seekPlaying(const MiniDawSession& session, double time) override;
    void reapplyMix(const MiniDawSession& session) override;
    void setTrackEQ(int index, const MiniDawEQ& eq) override;
    void setTrackDynamics(int index, const MiniDawDynamics& dynamics) override;
    void setTrackPan(int index, double pan) override;
    void setTrackImaging(int index, const MiniDawImaging& imaging) override;
    void scaleTrackPlayers(int index, float factor) override;
    void applyLiveEQ(const MiniDawSession& session) override;
    void applyLiveDynamics(const MiniDawSession& session) override;
    void applyLiveImaging(const MiniDawSession& session) override;
    std::vector<Meter> dynamicsMeters() const override;
    void warmMedia(const std::vector<std::string>& paths) override;
    int warmingFiles() const override;
    void releaseResources() override;

private:
    // Not owned, and read again at each play() for the current broadcast device, so it must
    // outlive the preview.
    AudioEngine& house_;
    // Created in the constructor and never replaced, so the forwarding methods use it without a
    // null check. It goes with the preview.
    std::unique_ptr<minidaw::MiniDawEngine> engine_;
};

} // namespace qv
