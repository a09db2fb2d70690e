#pragma once
// Listening to a take before it is placed: the take's file plays on the default output through an
// output stream of its own, outside the playback engine (no voice, bus or patch of the show is
// touched). One take at a time; the same call starts and stops it. Main thread.
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qv::audiohw {
class AudioHardware;
}
namespace qv::audio {
class StreamReader;
}

namespace qv::capture {

class TakeAudition : public QObject {
    Q_OBJECT
public:
    /// How often the end of a take is looked for.
    static constexpr std::chrono::milliseconds kPollInterval{50};

    /// Plays on `hardware`'s default output; without one, on the run's audio backend
    /// (createAudioHardware), opened at the first audition.
    explicit TakeAudition(std::shared_ptr<audiohw::AudioHardware> hardware = nullptr, QObject* parent = nullptr);
    ~TakeAudition() override;

    /// The take `id` (its file `file`): stops it when it is the one playing, otherwise plays it instead of
    /// whatever played. A file that cannot be played (missing, unreadable, no output) ends the current
    /// audition and plays nothing.
    void toggle(const std::string& id, const std::filesystem::path& file);
    /// Ends any audition (the recorder's shutdown).
    void stop();
    /// The take playing; none when silent.
    const std::optional<std::string>& auditioningTakeID() const { return current_; }

signals:
    void auditioningChanged();

private:
    struct Playback;
    bool begin(const std::filesystem::path& file);
    void end();
    void poll();

    std::shared_ptr<audiohw::AudioHardware> hardware_;
    std::unique_ptr<audio::StreamReader> reader_;
    std::unique_ptr<Playback> playback_;
    std::optional<std::string> current_;
    QTimer poll_;
};

} // namespace qv::capture
