// The media group: built with the store; its import worker, folder relink and file checks go with it.
#include "store/media/MediaOps.h"

#include <cmath>

#include "engine/EngineCache.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/OffMainThread.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/ImportWorker.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaIntegrity.h"
#include "store/shell/ShellState.h"

namespace qv {

MediaOps::MediaOps(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ShowEditing& editing,
                   const PlaybackFacts& playback, const StackFacts& stacks)
    : StoreGroup(basics), cache_(basics.cache), firing_(basics.firing), clock_(basics.clock),
      prompter_(basics.prompter), deliverPosted_(basics.deliverPosted), document_(document), shell_(shell),
      status_(basics.status), services_(basics.services), editing_(editing), playback_(playback), stacks_(stacks) {}
MediaOps::~MediaOps() = default;

MediaChecks& MediaOps::checks() {
    if (!checks_) {
        checks_ = std::make_unique<MediaChecks>(this, clock_);
        checks_->onChecked = [this] { emit mediaChecked(); };
        checks_->onNotAnsweringChanged = [this] { sayNotAnswering(); };
        checks_->onFileChanged = [this](const std::string& path) {
            cache_.forgetFile(path); // its next fire looks at the new file
            followChangedFile(path);
        };
        // Said again whenever the status line falls empty while it holds (a fire's "Playing …" lapses).
        connect(&shell_, &ShellState::statusMessageChanged, this, [this] {
            if (status_.message().empty()) sayNotAnswering();
        });
    }
    return *checks_;
}

void MediaOps::sayNotAnswering() {
    // Held while it is true; an answer that comes takes the words down with it.
    if (const std::string text = checks_->notAnsweringText(); !text.empty())
        status_.set(text + " — the board shows what was last found there",
                    [this, text] { return checks_->notAnsweringText() == text; });
}

void MediaOps::takeDurationLater(const Uuid& padId, const std::string& path, bool markOut) {
    offMainThreadFor(
        path, this, [path] { return MediaIntegrity::probeDuration(path).value_or(0.0); },
        [this, padId, path, markOut](double seconds) {
            auto pad = document_.show().button(padId);
            if (!(seconds > 0) || !pad || pad->filePath != path || pad->duration > 0) return;
            pad->duration = seconds;
            if (markOut && (!pad->markOut || *pad->markOut <= 0)) pad->markOut = seconds;
            editing_.updateButton(*pad, false);
        });
}

void MediaOps::followChangedFile(const std::string& path) {
    offMainThreadFor(
        path, this, [path] { return MediaIntegrity::probeDuration(path).value_or(0.0); },
        [this, path](double seconds) {
            if (!(seconds > 0)) return;
            std::vector<SoundButton> changed;
            document_.show().forEachListedButton([&](const std::string&, const std::string&, const SoundButton& b) {
                if (b.filePath == path && b.duration != seconds) changed.push_back(b);
            });
            for (SoundButton& pad : changed) {
                // A mark out at the end stays at the end; one inside stays where it is, within the file.
                constexpr double kAtEnd = 1e-3;
                if (pad.markOut && (std::abs(*pad.markOut - pad.duration) <= kAtEnd || *pad.markOut > seconds))
                    pad.markOut = seconds;
                pad.duration = seconds;
                editing_.updateButton(pad, false);
            }
        });
}

void MediaOps::waitForChecks() {
    checks().waitForChecks();
    deliverPosted_();
}

void MediaOps::checkCurrentPage() { checks().check(MediaChecks::padPaths(document_.currentPage().buttons)); }

} // namespace qv
