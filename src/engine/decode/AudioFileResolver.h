#pragma once
// Turns a pad's stored file path into the file to play: the stored path when the file is there,
// else a file of the same name in the installed stock sound pack. Stateless.
#include <optional>
#include <string>

namespace qv {

class AudioFileResolver {
public:
    /// The stock sound pack's folder under the application-support root, and its effects sub-folder.
    static constexpr const char* kStockPackFolder = "Demo Sounds";
    static constexpr const char* kStockEffectsFolder = "Sound FX";

    /// Main thread (safe on any: it only asks the file system). The stored path trimmed of white
    /// space and line breaks when a file exists there; otherwise the path of a file with the same
    /// name directly in "Demo Sounds", then in "Demo Sounds/Sound FX" (the pack folder is created
    /// when missing); none for no path, an empty one, or no such file anywhere.
    static std::optional<std::string> firePath(const std::optional<std::string>& stored);
};

} // namespace qv
