// Adding steps at the end of the active stack: from one pad, from the selected pad, and from audio files
// and folders dropped onto the stack, each file first placed on the next empty pad of the page in view.
#include <QMetaObject>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "store/AppStore.h"
#include "store/playback/PlaybackRules.h"
#include "store/stacks/StackLookup.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isAudioFile(const fs::path& file) {
    static const std::set<std::string> extensions{"wav", "mp3",  "aiff", "aif", "m4a",
                                                  "caf", "flac", "ogg",  "aac", "wma"};
    std::string ext = file.extension().string();
    if (ext.empty()) return false;
    ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extensions.count(ext) != 0;
}

/// The file browser's order: letter case ignored, runs of digits compared by value ("Track 2" before
/// "Track 10"); ties fall back to the plain text so the order is total.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] == '0')
                ++ei;
            while (ej < b.size() && b[ej] == '0')
                ++ej;
            std::size_t ni = ei, nj = ej;
            while (ni < a.size() && std::isdigit(static_cast<unsigned char>(a[ni])))
                ++ni;
            while (nj < b.size() && std::isdigit(static_cast<unsigned char>(b[nj])))
                ++nj;
            if (ni - ei != nj - ej) return ni - ei < nj - ej;
            if (const int c = a.compare(ei, ni - ei, b, ej, nj - ej); c != 0) return c < 0;
            i = ni;
            j = nj;
            continue;
        }
        const int la = std::tolower(ca), lb = std::tolower(cb);
        if (la != lb) return la < lb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

/// Every audio file below `folder`, hidden files and folders skipped.
std::vector<fs::path> audioFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && isAudioFile(it->path())) files.push_back(it->path());
    }
    return files;
}

bool isEmptyPad(const SoundButton& b) { return b.kind != ButtonKind::placeholder && !hasFile(b); }

} // namespace

StackStep AppStore::makeStep(const SoundButton& pad, const Quorvale& stack) const {
    StackStep step;
    step.buttonId = pad.id;
    step.title = pad.title.empty() ? "Untitled" : pad.title;
    step.continueMode = stack.defaultContinueMode;
    step.armed = true;
    step.cueNumber = autoCueNumber(stack.steps);
    step.hotkey = pad.hotkey;
    step.secondTrigger = StackSecondTrigger::doNothing;
    step.setBpm(quantizeBPM_);
    return step;
}

void AppStore::appendStep(const SoundButton& pad) {
    const auto index = resolvedActiveStackIndex();
    if (!index) return;
    registerUndo("Add stack step");
    auto stacks = stacksCopy();
    auto& stack = stacks[*index];
    const StackStep step = makeStep(pad, stack);
    stack.steps.push_back(step);
    const Uuid stackId = stack.id;
    const std::string message = "Added “" + step.title + "” to " + stack.name;
    editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(stackId);
    setSelectedStackStepId(step.id);
    markShowChanged();
    setStatusMessage(message);
}

void AppStore::appendStepFromPadId(const Uuid& padId) {
    const auto pad = show_->button(padId);
    if (pad && pad->filePath)
        appendStep(*pad);
    else
        setStatusMessage("That pad has no audio");
}

void AppStore::addSelectedPadToStack() {
    ensureStacksExist();
    const auto pad = selectedButtonId_ ? show_->button(*selectedButtonId_) : std::nullopt;
    if (pad && pad->filePath)
        appendStep(*pad);
    else
        setStatusMessage("Select a pad with audio first");
}

std::optional<Uuid> AppStore::firstEmptyPadId() const {
    for (const auto& b : currentPage().buttons)
        if (isEmptyPad(b)) return b.id;
    return std::nullopt;
}

void AppStore::appendStepsFromDroppedURLs(const std::vector<fs::path>& urls) {
    if (urls.empty()) return;
    const auto index = resolvedActiveStackIndex();
    if (!index) {
        setStatusMessage("No stack to drop into");
        return;
    }
    registerUndo("Drop into stack");

    std::vector<fs::path> files;
    for (const auto& url : urls) {
        std::error_code ec;
        if (fs::is_directory(url, ec)) {
            const auto found = audioFilesIn(url);
            files.insert(files.end(), found.begin(), found.end());
            playbackServices_.library->addRoot(url, true);
            const std::string folder = url.string();
            if (std::find(show_->libraryFolders.begin(), show_->libraryFolders.end(), folder) ==
                show_->libraryFolders.end())
                editShow([&](ShowSet& s) { s.libraryFolders.push_back(folder); });
        } else if (isAudioFile(url)) {
            files.push_back(url);
        }
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const fs::path& a, const fs::path& b) { return naturalLess(a.string(), b.string()); });
    if (files.empty()) {
        setStatusMessage("No audio in drop");
        return;
    }

    const Uuid target = stacksCopy()[*index].id;
    setActiveStackId(target);
    std::size_t made = 0;
    bool pageFull = false;
    for (const auto& file : files) {
        const auto padId = firstEmptyPadId();
        if (!padId) {
            pageFull = true;
            break;
        }
        const bool wasApplying = isApplyingUndoRedo_;
        isApplyingUndoRedo_ = true; // the assignment is part of the drop's one undo step
        assignFile(*padId, file, true);
        const auto pad = show_->button(*padId);
        if (pad && hasFile(*pad)) {
            auto stacks = stacksCopy();
            if (const auto si = stackIndex(stacks, target)) {
                const StackStep step = makeStep(*pad, stacks[*si]);
                stacks[*si].steps.push_back(step);
                editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
                setActiveStackId(target);
                setSelectedStackStepId(step.id);
                ++made;
            }
        }
        isApplyingUndoRedo_ = wasApplying;
    }

    if (pageFull) {
        setStatusMessage("Added " + std::to_string(made) + " to stack · " + std::to_string(files.size() - made) +
                         " skipped (page full — free pads or add a page)");
        if (made > 0) markShowChanged();
    } else if (made > 0) {
        setStatusMessage("Added " + std::to_string(made) + " file" + (made == 1 ? "" : "s") + " to stack");
        markShowChanged();
    } else {
        setStatusMessage("Drop reached board but stack step was not created");
    }
    QMetaObject::invokeMethod(
        this, [this] { playbackServices_.library->scanAll("stack drop"); }, Qt::QueuedConnection);
}

} // namespace qv
