/*
 * Keeps a pack of synthesised sounds on disk, repairs it and finds its files by name.
 * ensureInstalled() checks the pack, makes what is missing on worker threads, copies over a user's
 * older files and writes the version file last; path() repairs a single sound on demand, or runs
 * the whole installation when the version differs. One mutex covers the work on the files and the
 * remembered write problem, which stops further attempts once a folder has refused a write.
 * Observers are told of changes after that mutex is released.
 */
#include "store/demo/StockSFX.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "demo/StockSounds.h"
#include "demo/WavPcm16.h"
#include "platform/audio/AudioFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FanOut.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/core/MediaFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Shared by all StockSFX objects, since they write to the same folders; it also guards
// writeProblem_. It is not recursive: code that holds it must not call ensureInstalled(), path()
// or writeProblem().
std::mutex gInstallMutex;

// True for a name that begins with "walkon" in either case. The folder of a sound depends on this
// test alone, when it is written as well as when it is looked up.
bool isWalkonName(const std::string& stem) { return asciiLower(stem).rfind("walkon", 0) == 0; }

fs::path legacyFolder() { return QuorvalePaths::appSupport({StockSFX::kLegacyFolder}); }

std::uint32_t framesOf(const synth::StockSound& s) { return std::uint32_t(synth::framesOf(s.seconds)); }

fs::path fileOf(const fs::path& root, const synth::StockSound& s) {
    return root / (isWalkonName(s.key) ? StockSFX::kWalkonsFolder : StockSFX::kSoundFxFolder) / (s.key + ".wav");
}

/// Whole in the sense the caller asks: the exact size (cheap, a status look-up), or with `checkHeader` the
/// exact header as well (a 44-byte read).
bool soundFileIsWhole(const synth::StockSound& s, const fs::path& file, bool checkHeader) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    const auto size = fs::file_size(file, ec);
    // The expected size follows from the sound's length as 16-bit stereo, so a file cut short is
    // found without opening it.
    if (ec || size != wavPcm16FileSize(2, framesOf(s))) return false;
    if (!checkHeader) return true;
    const auto info = readWholeWavPcm16Info(file);
    return info && info->channels == 2 && info->sampleRate == StockSFX::kSampleRate && info->frames == framesOf(s);
}

/// Makes one sound and writes it; `wav` is the caller's scratch for the file's bytes.
bool generate(const fs::path& root, const synth::StockSound& s, std::string& wav, std::string* error) {
    synth::renderStockSoundWav(s, StockSFX::kSampleRate, wav);
    return writeFileAtomically(fileOf(root, s), wav, error);
}

/// Makes the sounds on worker threads; returns how many could not be written, and the first failure in
/// `error`. A failed write stops the rest: the folder will not take them either.
int generateAll(const fs::path& root, const std::vector<const synth::StockSound*>& todo, std::string& error) {
    // The workers take indexes from this counter, so no two of them make the same sound, and a
    // slow sound does not hold up the others.
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex errorMutex;
    auto work = [&] {
        synth::PlanePool pool; // each worker reuses its own memory from sound to sound
        std::string wav, why;
        for (std::size_t i = next++; i < todo.size(); i = next++) {
            // After one failure the remaining sounds are not tried but still counted, so the
            // result is the number of sounds not made. With 10 to make, 4 written and the fifth
            // refused, a single worker returns 6.
            if (failed > 0 || !generate(root, *todo[i], wav, &why)) {
                ++failed;
                std::lock_guard lock(errorMutex);
                // A worker that only skips sounds has no reason to give, so an empty text is
                // replaced by the first real one.
                if (error.empty()) error = why;
            }
        }
    };
    // No more threads than sounds, and at most 8. hardware_concurrency() may return 0 when it does
    // not know, which counts as one.
    const std::size_t threads =
        std::min<std::size_t>(todo.size(), std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    fanOut(threads, [&](std::size_t) { work(); });
    return failed;
}

/// Writes a small text file only when its content differs, so an installation with nothing to do writes
/// nothing. False (with `error`) when it had to be written and could not be.
bool writeIfDifferent(const fs::path& file, const std::string& text, std::string* error = nullptr) {
    std::string current;
    if (readWholeFile(file, current) && current == text) return true;
    return writeFileAtomically(file, text, error);
}

std::string seconds2(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

std::string attributionText() {
    return "# Quorvales Sounds\n\n"
           "Every sound in this folder was made on this computer by Quorvales' own synthesiser when the pack\n"
           "was installed: horns, sirens, whistles, bells, crowds and organ are modelled, and the walk-on music\n"
           "is played by a small generated band. No recordings or samples from anywhere else are used.\n\n"
           "Use them freely in your shows. Pack version: " +
           std::string(StockSFX::kPackVersion) + "\n";
}

std::string walkonText(const std::vector<synth::StockSound>& sounds) {
    std::string out = "# Walk-on music\n\nShort instrumentals for walk-ups, each ending on a final hit.\n\n";
    for (const auto& s : sounds)
        if (isWalkonName(s.key)) out += "- " + s.key + ".wav (" + seconds2(s.seconds) + " s)\n";
    return out;
}

// Builds the JSON by hand, with a comma after each entry but the last. Keys go in unescaped, so
// they must not contain quotes or backslashes.
std::string manifestText(const std::vector<synth::StockSound>& all) {
    std::string out = "{\n  \"pack\": \"" + std::string(StockSFX::kPackVersion) + "\",\n  \"sounds\": [\n";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& s = all[i];
        out += "    {\"file\": \"" +
               std::string(isWalkonName(s.key) ? StockSFX::kWalkonsFolder : StockSFX::kSoundFxFolder) + "/" + s.key +
               ".wav\", \"seconds\": " + seconds2(s.seconds) + "}" + (i + 1 < all.size() ? "," : "") + "\n";
    }
    return out + "  ]\n}\n";
}

} // namespace

StockSFX::StockSFX() : sounds_(synth::stockSounds()) {}

// Matches the exact name, including case. The pointer refers into sounds_ and is good only as long
// as that list is unchanged.
const synth::StockSound* StockSFX::find(const std::string& name) const {
    for (const auto& s : sounds_)
        if (s.key == name) return &s;
    return nullptr;
}

fs::path StockSFX::folder() { return QuorvalePaths::appSupport({kFolder}); }

// Only the last part of the name is used, so a folder in it has no effect on where the file goes.
fs::path StockSFX::destinationFor(const std::string& fileName) {
    const fs::path name(fileName);
    return folder() / (isWalkonName(name.stem().string()) ? kWalkonsFolder : kSoundFxFolder) / name.filename();
}

std::vector<std::string> StockSFX::soundNames() const {
    std::vector<std::string> out;
    for (const auto& s : sounds_)
        out.push_back(s.key);
    return out;
}

std::optional<std::string> StockSFX::installedVersion() {
    std::string text;
    if (!readWholeFile(folder() / kVersionFile, text)) return std::nullopt;
    return asciiTrimmed(text);
}

int StockSFX::addRefreshObserver(RefreshObserver observer) {
    std::lock_guard lock(observersMutex_);
    observers_.emplace(nextToken_, std::move(observer));
    // The token is read and advanced under the same lock as the insertion, so two callers cannot
    // get the same one.
    return nextToken_++;
}

void StockSFX::removeRefreshObserver(int token) {
    std::lock_guard lock(observersMutex_);
    observers_.erase(token);
}

// Calls copies of the observers without the lock, so an observer may add or remove observers,
// itself included. One that is removed after the copy was made can still be called this once.
void StockSFX::notifyRefresh() {
    std::vector<RefreshObserver> copy;
    {
        std::lock_guard lock(observersMutex_);
        for (const auto& [token, o] : observers_)
            copy.push_back(o);
    }
    for (const auto& o : copy)
        o();
}

std::optional<std::string> StockSFX::writeProblem() const {
    std::lock_guard lock(gInstallMutex);
    return writeProblem_;
}

// The caller must hold gInstallMutex. A problem recorded earlier answers at once, without another
// look at the folders.
bool StockSFX::canWrite(const fs::path& root) {
    if (writeProblem_) return false;
    // The assignment is meant: it records the first folder's problem, or leaves writeProblem_
    // empty when there is none.
    for (const char* sub : {kSoundFxFolder, kWalkonsFolder})
        if ((writeProblem_ = folderWriteProblem(root / sub))) return false;
    return true;
}

// Brings the whole pack up to date and reports what was done. With force, the header of each sound
// file is checked as well as its size, and files of other formats that share a sound's name are
// removed even if the version is current.
StockSFX::Report StockSFX::ensureInstalled(bool force) {
    const auto started = std::chrono::steady_clock::now();
    Report report;
    {
        std::lock_guard lock(gInstallMutex);
        const fs::path root = folder();
        report.versionWasCurrent = installedVersion() == std::string(kPackVersion);
        // A missing version file counts as another version. Each sound is then made again, even if
        // its file has the right size, since the new pack may sound different.
        const bool renew = !report.versionWasCurrent;

        std::vector<const synth::StockSound*> todo;
        if (!writeProblem_) // else the folder was found unwritable earlier: not even the checks are run again
            for (const auto& s : sounds_)
                if (renew || !soundFileIsWhole(s, fileOf(root, s), force)) todo.push_back(&s);
        if (!todo.empty() && !canWrite(root)) {
            // An unwritable folder leaves the sounds counted as skipped, not as failed, and the
            // empty list makes the next step do nothing.
            report.skipped = int(todo.size());
            todo.clear();
        }
        std::string why;
        report.failed = generateAll(root, todo, why);
        report.generated = int(todo.size()) - report.failed;
        // Remembered so that later calls do not try the folder again, and so that the steps below
        // are left out.
        if (report.failed > 0) writeProblem_ = why;

        if (!writeProblem_) {
            std::error_code ec;
            if (renew || force) // a pack sound is never shadowed by a file of another format
                for (const auto& s : sounds_)
                    for (std::string_view ext : kAudioExtensions) {
                        if (ext == "wav") continue;
                        const fs::path other = destinationFor(s.key + "." + std::string(ext));
                        // remove() returns true only if there was a file, so the count holds real
                        // deletions.
                        if (fs::remove(other, ec)) ++report.removed;
                    }

            // The error code keeps a missing legacy folder from throwing: the iterator then equals
            // the end and the loop does not run.
            for (fs::directory_iterator it(legacyFolder(), ec), end; !ec && it != end; it.increment(ec)) {
                const fs::path& source = it->path();
                if (!isAudioFileName(source) || !isRegularFile(source)) continue;
                // A file named like a pack sound is left behind, because the pack has its own.
                if (find(source.stem().string())) continue;
                const fs::path target = destinationFor(source.filename().string());
                std::error_code e2;
                // A file that is already there wins over the legacy one. symlink_status() looks at
                // the link itself, so a link whose target is gone also counts as there and is not
                // replaced.
                if (fs::exists(fs::symlink_status(target, e2))) continue;
                std::string bytes;
                if (readWholeFile(source, bytes) && writeFileAtomically(target, bytes)) ++report.copiedFromLegacy;
            }

            // The version last, and only over a whole pack: a version file that cannot be written would
            // otherwise have every later call make the pack again.
            const bool written = writeIfDifferent(root / "ATTRIBUTION.md", attributionText(), &why) &&
                                 writeIfDifferent(root / "WALKON-MUSIC.md", walkonText(sounds_), &why) &&
                                 writeIfDifferent(root / "MEDIA-MANIFEST.json", manifestText(sounds_), &why) &&
                                 writeIfDifferent(root / kVersionFile, std::string(kPackVersion), &why);
            if (!written) writeProblem_ = why;
        }
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Called after the lock is released, because an observer may well ask for a path or the write
    // problem, which take the same mutex.
    if (report.changedFiles()) notifyRefresh();
    return report;
}

// Repairs first and looks afterwards: a known sound that is missing or has the wrong size is made
// again, then the folders are searched. The search also runs for names outside the pack and after
// a failed repair, so a file copied from the legacy folder is found too.
std::optional<fs::path> StockSFX::path(const std::string& name) {
    if (const auto* sound = find(name); sound && !writeProblem()) {
        if (installedVersion() != std::string(kPackVersion)) {
            // Takes the mutex itself, so it must not be held here.
            ensureInstalled(false);
        } else if (!soundFileIsWhole(*sound, fileOf(folder(), *sound), false)) {
            bool made = false;
            {
                // The size was checked before the lock was taken, so two callers may both make the
                // same sound; the atomic write still leaves a whole file.
                std::lock_guard lock(gInstallMutex);
                const fs::path root = folder();
                std::string wav, why;
                if (canWrite(root)) {
                    made = generate(root, *sound, wav, &why);
                    if (!made) writeProblem_ = why;
                }
            }
            if (made) notifyRefresh();
        }
    }
    const fs::path root = folder();
    const fs::path walkons = root / kWalkonsFolder, fx = root / kSoundFxFolder;
    const bool walkon = isWalkonName(name);
    // The folder that fits the name comes first, then the other one, and the legacy folder last;
    // for a walk-on the second look into its own folder changes nothing. Within a folder a .wav is
    // preferred to an .mp3.
    for (const fs::path& dir : {walkon ? walkons : fx, fx, walkons, legacyFolder()})
        for (const char* ext : {".wav", ".mp3"}) {
            const fs::path candidate = dir / (name + ext);
            std::error_code ec;
            if (fs::exists(candidate, ec)) return candidate;
        }
    return std::nullopt;
}

// Returns the length in seconds, or 0 when the file is missing or neither way of measuring works;
// callers treat 0 as unknown.
double StockSFX::duration(const fs::path& file) {
    if (!isRegularFile(file)) return 0;
    if (const auto audio = audio::AudioFile::openForReading(file)) {
        const double rate = audio->processingFormat().sampleRate();
        // The length is in frames, so 441000 at 44100 per second give 10 seconds.
        if (rate > 0) return double(audio->length()) / rate;
    }
    // Reached when the file cannot be opened as audio or reports no sample rate. A result that is
    // infinite, NaN or negative becomes 0.
    const auto probed = audio::probeMediaDuration(file);
    return probed && std::isfinite(*probed) && *probed > 0 ? *probed : 0;
}

bool StockSFX::isBuiltInDemoPath(const fs::path& file) {
    return isPathInside(file, folder()) || isPathInside(file, legacyFolder());
}

// For a file in the pack folder this is its path below that folder, with forward slashes; outside
// both folders there is none.
std::optional<std::string> StockSFX::relativePathUnderDemoSounds(const fs::path& file) {
    if (isPathInside(file, folder())) {
        // Both sides are normalised first, so "." and ".." parts do not end up in the result.
        std::string rel = file.lexically_normal().lexically_relative(folder().lexically_normal()).generic_string();
        while (!rel.empty() && rel.front() == '/')
            rel.erase(rel.begin());
        while (!rel.empty() && rel.back() == '/')
            rel.pop_back();
        if (rel.empty()) return std::nullopt;
        return rel;
    }
    // A legacy file gets the path its copy has in the pack folder, by the same rule as
    // destinationFor(); whether that copy exists is not checked.
    if (isPathInside(file, legacyFolder()))
        return std::string(isWalkonName(file.stem().string()) ? kWalkonsFolder : kSoundFxFolder) + "/" +
               file.filename().string();
    return std::nullopt;
}

} // namespace qv
