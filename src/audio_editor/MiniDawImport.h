#pragma once
// Files onto the Audio Editor's timeline. A file is placed as a clip as soon as the length in its
// container's header is read on a worker thread (2 s when none can be read; a given length wins) and a
// look at its streams finds sound the import can use, placements landing in the order they were asked
// for, and none when the editor closed meanwhile; a file the look refuses places nothing and leaves no
// undo step, only its reason. Then its import runs in the background (MiniDawMedia: used in place, copied, or its audio extracted
// from a video) and its result is applied back on the main thread to the clip with that id: the path
// rewritten and the length corrected (read off the main thread as well), unless the operator deleted or
// resized the clip meanwhile. Main thread only; must not outlive its state (it is the state's child by
// default).
#include "audio_editor/MiniDawEditorState.h"
#include "store/media/MiniDawMedia.h"

#include <QFuture>
#include <QObject>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::audioeditor {

/// Asks the operator for media files (a file dialog in the program, scripted in tests).
class MediaFileChooser {
public:
    virtual ~MediaFileChooser() = default;
    /// The chosen files; empty when the operator cancelled.
    virtual std::vector<std::filesystem::path> chooseMedia(const std::string& message,
                                                           const std::set<std::string>& extensions) = 0;
};

class MiniDawImport : public QObject {
    Q_OBJECT
public:
    /// Brings one file into the editor's media folder, off the main thread.
    using Importer = std::function<QFuture<MiniDawMedia::ImportResult>(
        const std::filesystem::path& source, const std::optional<std::filesystem::path>& projectDocument)>;

    static constexpr const char* kChooserMessage = "Import media with audio (mp3, wav, mp4, mov…) at the playhead";

    explicit MiniDawImport(MiniDawEditorState& state, QObject* parent = nullptr);
    /// The editor's own importer, made on first use as the state's child, so the imports it started land
    /// on the editor's clips whoever asked for them.
    static MiniDawImport& of(MiniDawEditorState& state);

    /// MiniDawMedia::importMediaAsync unless a test puts its own.
    Importer importer;

    /// The lower-case extensions of files the editor takes (audio and video containers).
    static const std::set<std::string>& mediaExtensions();
    /// No extension, or one of mediaExtensions in any case.
    static bool isMediaFile(const std::filesystem::path& file);

    /// The Import… button: the chosen files on the selected channel (the first, selected, when none is)
    /// at the playhead.
    void importAudio(MediaFileChooser& chooser);
    /// Lays the media files of `files` end to end on channel `trackIndex`, the first at `at` seconds, as
    /// one undo step, once their lengths are read; other files are skipped.
    void addFiles(const std::vector<std::filesystem::path>& files, int trackIndex, double at);
    /// Places one file (a title, a source offset and a length when given), once its length is read unless
    /// it is given; the id the new clip has when it lands, or nothing when nothing is placed. With
    /// `registerUndo` it is an undo step of its own.
    std::optional<Uuid> placeClipImmediately(const std::filesystem::path& file, int trackIndex, double at,
                                             const std::optional<std::string>& displayName, double sourceOffset,
                                             std::optional<double> durationHint, bool registerUndo);
    /// The path of an existing file for a stored media path: the media search, the path itself, then the
    /// project's lookup; nothing when none exists.
    std::optional<std::string> resolveAudioPath(const std::optional<std::string>& path) const;
    /// The same for the show saved at `showFile`; any thread (it asks the disk).
    static std::optional<std::string> resolveAudioPathIn(const std::optional<std::string>& path,
                                                         const std::optional<std::filesystem::path>& showFile);

    /// Imports asked for and not yet applied (those whose clips wait for their lengths included).
    int pendingImports() const;
    /// Placements waiting for their files' lengths.
    int waitingPlacements() const { return int(waiting_.size()); }

signals:
    /// An import's result was applied (or dropped because its clip is gone).
    void importSettled(qv::Uuid clipId);

private:
    struct Placed {
        Uuid clipId;
        double end = 0;
    };
    /// Run before a file is placed: the import of a file whose header gave no length, the look at its
    /// streams for one whose header gave one. A file that either refuses (not audio, no audio track, not
    /// readable, not a regular file) places nothing.
    using Verdict = std::optional<MiniDawMedia::ImportResult>;
    using PlaceAll = std::function<void(const std::vector<double>&, const std::vector<Verdict>&)>;
    /// A placement waiting for the header lengths of its files (0 where none is read).
    struct Waiting {
        PlaceAll place;
        std::optional<std::vector<double>> lengths;
        std::vector<Verdict> verdicts;
        int imports = 0;
        bool askedOpen = true; // asked for while the editor was open
    };
    /// `placeAll` with the header lengths of `paths` ("" for a file that needs none), read on a worker
    /// thread, and the verdicts of those files, after every placement asked for before it; at once when
    /// nothing is to be read or waits.
    void whenMeasured(const std::vector<std::string>& paths, int imports, PlaceAll placeAll);
    void judge(const std::shared_ptr<Waiting>& waiting, const std::vector<std::string>& paths,
                         std::vector<double> lengths);
    void placeMeasured();
    void placeFiles(const std::vector<std::filesystem::path>& files, int trackIndex, double at,
                    const std::vector<double>& lengths, const std::vector<Verdict>& verdicts);
    /// With `undoLabel` the placement begins that undo step once the file is known to be placed.
    /// `headerSeconds`: the file's length read from its header, 0 when none; `id` the new clip's.
    std::optional<Placed> place(const std::filesystem::path& file, int trackIndex, double at,
                                const std::optional<std::string>& displayName, double sourceOffset,
                                std::optional<double> durationHint, double headerSeconds, const Uuid& id,
                                const std::optional<std::string>& undoLabel, const Verdict& verdict = std::nullopt);
    static bool usableHint(std::optional<double> durationHint);
    void startFollowUp(const std::filesystem::path& file, int trackIndex, const Uuid& clipId, double placedDuration,
                       const std::string& clipName, const Verdict& verdict);
    void applyResult(const MiniDawMedia::ImportResult& result, double seconds, int trackIndex, const Uuid& clipId,
                     double placedDuration, const std::string& clipName);

    MiniDawEditorState& state_;
    int pending_ = 0;
    std::deque<std::shared_ptr<Waiting>> waiting_;
};

} // namespace qv::audioeditor
