/*
 * Decides whether a source can be played where it lies, needs its audio pulled out, or must be
 * refused. importMedia opens the file once and classifies it with look; refusal asks the same
 * question without extracting. An extraction goes through mediaRoot, then the AAC encoder, then
 * the float PCM loop if the encoder fails without being stopped. Both routes write to a hidden
 * working name, check that the result opens as audio, and then have claimFreeName move it to its
 * visible name. No state is shared between calls except the media folder on disk.
 */
#include "store/media/MiniDawMedia.h"

#include <cmath>
#include <vector>

#include "platform/audio/AacEncoder.h"
#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StalePartialFiles.h"
#include "platform/core/Uuid.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/core/MediaFiles.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ProjectPackage.h"

namespace qv {

namespace {

/// Names tried before giving up on a folder that refuses every one.
constexpr int kMaxNameAttempts = 10000;
// Frames asked of the reader per pass; the input planes and the converter's output capacity in
// extractAudioPCMToCAF are both sized from it.
constexpr std::int64_t kExtractChunkFrames = 8192;

std::int64_t secondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// workingName writes this prefix and isPartialImport looks for it, so the two must keep using the
// same text, or leftovers of a crashed import would no longer be recognised.
constexpr std::string_view kWorkingPrefix = ".quorvales-import-";

/// A hidden name in `folder` for a file being made, never a name a clip could point at.
std::filesystem::path workingName(const std::filesystem::path& folder, const std::string& ext) {
    // The random part keeps two imports into the same folder from writing to one working file.
    return folder / (std::string(kWorkingPrefix) + Uuid::random().string() + "." + ext);
}

/// A file an extraction was making (or its encoder's or writer's own temporary file).
bool isPartialImport(const std::string& name) { return name.starts_with(kWorkingPrefix); }

/// Moves a finished file to the first free name for `base` and `ext` in `folder`, never over another
/// file: a name taken between the look and the rename is passed over. Nothing (and the file removed)
/// when no name can be claimed.
std::optional<std::filesystem::path> claimFreeName(const std::filesystem::path& finished,
                                                   const std::filesystem::path& folder, const std::string& base,
                                                   const std::string& ext) {
    // Read once, so every candidate of this claim carries the same seconds and differs only by its
    // counter, even if the clock ticks during the search.
    const auto seconds = secondsSince1970();
    const auto nameFor = [&](int n) { return MiniDawMedia::candidateName(base, ext, seconds, n); };
    const auto move = persistence::moveToFreeName(finished, folder, nameFor, kMaxNameAttempts);
    if (!move.placed) {
        // The error code overload keeps a failed removal from throwing; the caller gets nothing
        // either way.
        std::error_code ec;
        std::filesystem::remove(finished, ec);
    }
    return move.placed;
}

// For clean-up where the outcome is already decided: a file that cannot be removed must not turn
// into an exception.
void removeQuietly(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

std::string MiniDawMedia::safeBaseName(const std::string& baseName, const std::string& whenEmpty) {
    std::string safe = baseName;
    // Slashes go before trimming and the empty check: "Act 1/Intro" becomes "Act 1-Intro", a lone
    // "/" becomes "-" and is kept, and a name of blanks alone gives whenEmpty, which is returned
    // as passed.
    for (char& c : safe)
        if (c == '/') c = '-';
    safe = asciiTrimmed(safe);
    return safe.empty() ? whenEmpty : safe;
}

std::string MiniDawMedia::candidateName(const std::string& safeBase, const std::string& ext, std::int64_t seconds,
                                        int n) {
    // With base "Door", ext "caf" and seconds 1000: n = 1 gives "Door.caf", n = 2 gives
    // "Door-1000.caf" and n = 3 gives "Door-1000-2.caf", since the counter is n - 1.
    if (n <= 1) return safeBase + "." + ext;
    std::string name = safeBase + "-" + std::to_string(seconds);
    if (n > 2) name += "-" + std::to_string(n - 1);
    return name + "." + ext;
}

std::filesystem::path MiniDawMedia::mediaRoot(const std::optional<std::filesystem::path>& projectDocument) {
    std::filesystem::path root;
    if (projectDocument) {
        ProjectPackage::ensureProjectScaffold(*projectDocument);
        root = ProjectPackage::audioEditorFolder(*projectDocument);
    } else {
        root = QuorvalePaths::appSupport({"MiniDAW", "Media"});
    }
    // Swept before the caller creates its own working file; isPartialImport lets the sweep
    // recognise names made by workingName.
    sweepTemporaries(root, {.earlierForm = isPartialImport});
    return root;
}

bool MiniDawMedia::opensAsAudio(const std::filesystem::path& path) {
    // Checked before the probe and the reader, so neither is pointed at something that is not a
    // regular file.
    if (!isRegularFile(path)) return false;
    // A probe that returns nothing does not refuse the file; the reader's attempt to open it then
    // decides.
    if (auto streams = audio::probeMediaStreams(path); streams && streams->video > 0) return false;
    return audio::AudioFile::openForReading(path) != nullptr;
}

std::optional<std::filesystem::path> MiniDawMedia::extractAudioTrackToM4A(const std::filesystem::path& source,
                                                                          const std::string& sourceName,
                                                                          const std::filesystem::path& folder,
                                                                          const Options& options) {
    const auto streams = audio::probeMediaStreams(source);
    if (!streams || streams->audio == 0) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string& base = sourceName;
    // The name is passed on unsanitised here, as the PCM route runs safeBaseName itself.
    if (!options.aacAvailable) return extractAudioPCMToCAF(source, base, folder);

    const auto working = workingName(folder, "m4a");
    audio::AacEncodeOptions encode;
    // Counted on the steady clock, so a change of the system time neither shortens nor extends the
    // limit. The default of 180000 ms allows three minutes from this point.
    encode.deadline = std::chrono::steady_clock::now() + options.exportTimeLimit;
    const auto result = audio::encodeToM4A(source, working, encode);
    // A stopped encoding has removed its output and gives nothing; it is not retried another way.
    if (result.outcome == audio::EncodeOutcome::timedOut || result.outcome == audio::EncodeOutcome::cancelled)
        return std::nullopt;
    // The encoder's success is not enough: the file must also open as audio. If it does but no
    // name can be claimed, the result is nothing and the CAF route is not tried.
    if (result && opensAsAudio(working)) return claimFreeName(working, folder, safeBaseName(base), "m4a");
    removeQuietly(working);
    return extractAudioPCMToCAF(source, base, folder);
}

std::optional<std::filesystem::path> MiniDawMedia::extractAudioPCMToCAF(const std::filesystem::path& source,
                                                                        const std::string& sourceName,
                                                                        const std::filesystem::path& folder) {
    return extractAudioPCMToCAF(audio::AudioFile::openForReading(source), sourceName, folder);
}

std::optional<std::filesystem::path> MiniDawMedia::extractAudioPCMToCAF(const std::shared_ptr<audio::AudioFile>& file,
                                                                        const std::string& sourceName,
                                                                        const std::filesystem::path& folder) {
    if (!file) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto from = file->processingFormat();
    const auto to = audio::AudioFormat::standard(48000, 2);
    auto converter = audio::AudioConverter::make(from, to);
    if (!converter) return std::nullopt;
    const auto working = workingName(folder, "caf");
    auto writer = audio::AudioFileWriter::create(working, audio::AudioFileKind::cafFloat, 2, 48000);
    if (!writer) return std::nullopt;

    // One plane per source channel, while the output below has two whatever the source holds; the
    // converter does the mapping.
    std::vector<std::vector<float>> in(static_cast<std::size_t>(from.channelCount()),
                                       std::vector<float>(static_cast<std::size_t>(kExtractChunkFrames)));
    // Room for one converted chunk plus 4096 frames to spare, as a call may return more than the
    // plain ratio. From 44100 Hz: 8192 * 48000 / 44100 is about 8916.5, rounded up to 8917, giving
    // 13013 frames.
    const auto capacity =
        static_cast<std::int64_t>(std::ceil(double(kExtractChunkFrames) * 48000.0 / from.sampleRate())) + 4096;
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(capacity)));
    // The pointers stay valid because neither set of planes is resized after this.
    std::vector<float*> inPtrs, outPtrs;
    for (auto& p : in)
        inPtrs.push_back(p.data());
    for (auto& p : out)
        outPtrs.push_back(p.data());
    // Zero frames count as success, so a pass in which the converter yields nothing yet does not
    // abort the extraction.
    const auto put = [&](std::int64_t frames) {
        const float* planes[2] = {out[0].data(), out[1].data()};
        return frames <= 0 || writer->write(planes, frames);
    };
    // A read or write that fails part-way gives nothing: the writer's destructor removes the partial file.
    for (std::int64_t pos = 0;;) {
        const std::int64_t got = file->readFrames(pos, inPtrs.data(), kExtractChunkFrames);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        // Advances by what was read, not by the chunk size, so a short read skips nothing.
        pos += got;
        const std::int64_t made = converter->process(inPtrs.data(), got, outPtrs.data(), capacity);
        if (made < 0 || !put(made)) return std::nullopt;
    }
    // With the source at its end, empty input drains what the converter still holds, until it
    // returns 0. Without this the tail of the sound would be missing.
    for (;;) {
        const std::int64_t made = converter->process(nullptr, 0, outPtrs.data(), capacity);
        if (made < 0 || !put(made)) return std::nullopt;
        if (made == 0) break;
    }
    if (writer->framesWritten() == 0) return std::nullopt;
    // Replacing is harmless to other files here, because the target is the random working name.
    // The commit must precede the check below, which reopens the file by path.
    if (writer->commit(audio::Placement::replace) != audio::CommitResult::placed) return std::nullopt;
    if (!opensAsAudio(working)) {
        removeQuietly(working);
        return std::nullopt;
    }
    return claimFreeName(working, folder, safeBaseName(sourceName), "caf");
}

MiniDawMedia::ImportResult MiniDawMedia::importMedia(const std::filesystem::path& source,
                                                     const std::optional<std::filesystem::path>& projectDocument) {
    return importMedia(source, projectDocument, Options{});
}

namespace {

/// What a look at a file's streams tells of its import.
enum class Look { unreadable, audio, audioTrack, noAudio };

// Playing as audio is tried first. Audio streams in a file that fails that test, such as a film or
// a format the reader cannot open, make it a candidate for extraction. Look::unreadable is never
// returned here; callers use it when the file cannot be opened.
Look look(const std::filesystem::path& path) {
    if (MiniDawMedia::opensAsAudio(path)) return Look::audio;
    const auto streams = audio::probeMediaStreams(path);
    return streams && streams->audio > 0 ? Look::audioTrack : Look::noAudio;
}

std::string refusalFor(Look seen, const std::string& name) {
    return seen == Look::unreadable ? "Could not access " + name : "No usable audio track in " + name;
}

} // namespace

MiniDawMedia::ImportResult MiniDawMedia::importMedia(const std::filesystem::path& source,
                                                     const std::optional<std::filesystem::path>& projectDocument,
                                                     const Options& options) {
    const std::string name = source.filename().string();
    ImportResult result;
    // Every look goes through one open descriptor of a regular file: a device, a pipe or a socket is
    // never read, and a file swapped in at the path meanwhile is not the one probed.
    const auto file = RegularFile::open(source);
    const Look seen = file ? look(file->descriptorPath()) : Look::unreadable;
    if (seen == Look::audio) {
        // The clip gets the original path, not the descriptor path, which is good only while this
        // call holds the file open.
        result.url = source;
        result.reusedSource = true;
        return result;
    }
    if (seen == Look::audioTrack) {
        // Asked for only once an extraction is due, so a file used in place or refused creates no
        // folder.
        const auto root = mediaRoot(projectDocument);
        // The file is read through the descriptor but named after the source path: "Scene 4.mov"
        // yields the base "Scene 4".
        if (auto extracted = extractAudioTrackToM4A(file->descriptorPath(), source.stem().string(), root, options)) {
            result.url = *extracted;
            result.extractedAudio = true;
            return result;
        }
    }
    // Nothing is copied: the same bytes under another name would not play either, and a film of gigabytes
    // would fill the disk before saying so.
    result.failureMessage = refusalFor(seen, name);
    return result;
}

std::optional<std::string> MiniDawMedia::refusal(const std::filesystem::path& source) {
    const auto file = RegularFile::open(source);
    const Look seen = file ? look(file->descriptorPath()) : Look::unreadable;
    if (seen == Look::audio || seen == Look::audioTrack) return std::nullopt;
    return refusalFor(seen, source.filename().string());
}

QFuture<std::optional<std::string>> MiniDawMedia::refusalAsync(std::filesystem::path source) {
    return offMainThread([source = std::move(source)] { return refusal(source); });
}

QFuture<MiniDawMedia::ImportResult>
MiniDawMedia::importMediaAsync(std::filesystem::path source, std::optional<std::filesystem::path> projectDocument) {
    // Copied before the lambda's capture moves source away; argument evaluation order is
    // unspecified, so reading the path inside the call could find it already emptied.
    const std::string read = source.string();
    return offMainThreadFor(read, [source = std::move(source), projectDocument = std::move(projectDocument)] {
        return importMedia(source, projectDocument);
    });
}

} // namespace qv
