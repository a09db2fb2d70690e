#pragma once
// A workspace folder, a media cache and the real duration reader for importer tests.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "engine/waveform/WaveformAnalyzer.h"
#include "import/qlab/QLabImporter.h"
#include "support/QLabArchive.h"
#include "support/TestFiles.h"

namespace qv::test {

struct QLabRig {
    TempFolder tmp;
    std::filesystem::path workspaceDir = tmp / "Workspace";
    std::filesystem::path cacheRoot = tmp / "cache";

    QLabRig() { std::filesystem::create_directories(workspaceDir); }

    QLabImporter::ImportOptions options() const { return {cacheRoot, WaveformAnalyzer::quickDurationOfOpen}; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const auto path = workspaceDir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    /// A WAV of `seconds` of silence at 8 kHz, mono.
    std::filesystem::path wav(const std::filesystem::path& path, double seconds, float level = 0) const {
        std::filesystem::create_directories(path.parent_path());
        writeWav(path, {std::vector<float>(std::size_t(seconds * 8000), level)}, 8000, 16);
        return path;
    }
    /// A workspace "<name>.qlab5" of one list of three audio cues "One", "Two" and "Three" whose files
    /// audio/take1.wav to take3.wav are there.
    std::filesystem::path threeTakes(const std::string& name) const {
        ArchiveWriter w;
        std::vector<ArchiveWriter::Ref> cues;
        int n = 0;
        for (const char* cue : {"One", "Two", "Three"}) {
            const auto file = "audio/take" + std::to_string(++n) + ".wav";
            wav(workspaceDir / file, 0.1);
            cues.push_back(w.audioCue(cue, file));
        }
        return write(name + ".qlab5", w.write(w.workspace(name, {w.group("Main", cues)}), PlistForm::binary));
    }
    QLabImporter::Outcome run(const std::filesystem::path& picked) const {
        return QLabImporter::importShow(picked, options());
    }
    /// The result of an import that must succeed; fails the test otherwise.
    QLabImporter::Result imported(const std::filesystem::path& picked) const {
        auto outcome = run(picked);
        if (auto* failure = std::get_if<QLabImporter::Failure>(&outcome)) {
            ADD_FAILURE() << "import failed: " << failure->description;
            return {};
        }
        return std::get<QLabImporter::Result>(std::move(outcome));
    }
};

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace qv::test
