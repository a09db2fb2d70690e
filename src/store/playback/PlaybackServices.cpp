// The plain stand-ins of the playback services, and the downstage surface name rule.
#include "store/playback/PlaybackServices.h"

#include <algorithm>
#include <cctype>

#include "model/TextTrim.h"

namespace qv {

namespace {

class PlainMidi final : public PlaybackMidi {
public:
    bool masterEnabled() const override { return false; }
    bool outputEnabled() const override { return false; }
    void sendNoteOn(int, int, int) override {}
    void sendNoteOff(int, int) override {}
    void midiPanic() override {}
    bool learnWaiting() const override { return false; }
    void armLearn(const MidiLearnTarget&) override {}
};

class PlainVideo final : public PlaybackVideo {
public:
    void play(const VideoCueRequest&) override {}
    void stopAll() override {}
    bool dsmWindowVisible() const override { return false; }
    bool videoDeskVisible() const override { return false; }
    void openVideoDesk() override {}
    void closeVideoDesk() override {}
};

class PlainFocus final : public PlaybackFocus {
public:
    bool isTypingInTextField() const override { return false; }
    bool isBoardSearchFocused() const override { return false; }
    void endTextEditing() override {}
};

std::filesystem::path canonicalOrAsGiven(const std::filesystem::path& p) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

} // namespace

PlaybackServices PlaybackServices::plain(PlaybackServices given) {
    if (!given.midi) given.midi = std::make_shared<PlainMidi>();
    if (!given.video) given.video = std::make_shared<PlainVideo>();
    if (!given.library) given.library = std::make_shared<PlainPlaybackLibrary>();
    if (!given.focus) given.focus = std::make_shared<PlainFocus>();
    return given;
}

void PlainPlaybackLibrary::addRoot(const std::filesystem::path& folder, bool) {
    if (std::find(roots.begin(), roots.end(), folder) == roots.end()) roots.push_back(folder);
}

bool PlainPlaybackLibrary::holds(const std::filesystem::path& file) const {
    const auto f = canonicalOrAsGiven(file);
    for (const auto& root : roots) {
        const auto r = canonicalOrAsGiven(root);
        // Whole components: "Showtime/x.wav" does not lie inside "Show".
        auto fi = f.begin();
        bool inside = true;
        for (auto ri = r.begin(); ri != r.end() && inside; ++ri, ++fi)
            inside = fi != f.end() && (*ri == *fi || ri->empty());
        if (inside) return true;
    }
    return false;
}

bool isDsmSurfaceName(const std::optional<std::string>& name) {
    if (!name) return false;
    std::string n = trimmingWhitespace(*name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (n.empty()) return false;
    return n == "dsm" || n == "down stage" || n.find("downstage") != std::string::npos;
}

} // namespace qv
