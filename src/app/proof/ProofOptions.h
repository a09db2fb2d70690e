#pragma once
// The board proof's command line: "--snapshot [PNG]", "--report PATH", "--snapshot-surface NAME" and
// "--snapshot-quit", and the files a run writes. An option's value is the argument after its first
// occurrence, whatever that argument is (another option included); an option given last has none.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

struct ProofOptions {
    static constexpr const char* kDefaultPicture = "/tmp/quorvales-board-proof.png";

    std::filesystem::path picture;
    std::filesystem::path report;
    /// "--snapshot-surface" as given (compare with surfaceIs).
    std::string surface;
    bool quitWhenDone = false;

    /// The run's options, or nothing when "--snapshot" is not among the arguments (the program path
    /// included, as the process received them).
    static std::optional<ProofOptions> fromArguments(const std::vector<std::string>& args);
    /// The argument after the first one equal to `key`; nothing when the key is absent or last.
    static std::optional<std::string> argValue(const std::string& key, const std::vector<std::string>& args);

    /// The surface named without regard to letter case.
    bool surfaceIs(const std::string& name) const;
    /// "settings", "patch" (for "patch" and "audio-patch"), or empty for the board.
    std::string surfaceKind() const;
    /// The picture with ".singletile.png" appended, ".err" appended, and the extension made "done".
    std::filesystem::path tilePicture() const { return picture.string() + ".singletile.png"; }
    std::filesystem::path errorFile() const { return picture.string() + ".err"; }
    std::filesystem::path marker() const { return std::filesystem::path(picture).replace_extension("done"); }

    /// The files a run writes that must be writable: why the first that is not cannot be, or nothing.
    std::optional<std::string> unwritableOutput() const;
};

} // namespace qv::app
