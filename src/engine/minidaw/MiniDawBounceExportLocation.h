#pragma once
// The folder the operator last bounced into, remembered across launches under
// "QuorvalesMiniDawBounceDirectory"; "Quorvales Bounces" in the home folder's "Music" by default.
// Main thread (it reads and writes the settings service); blocking only on folder creation.
#include <filesystem>
#include <string>

#include "platform/settings/SettingKey.h"

namespace qv {

class Settings;

class MiniDawBounceExportLocation {
public:
    static constexpr StringKey directoryKey{"QuorvalesMiniDawBounceDirectory"};

    /// The remembered folder while it exists as a folder, otherwise seedDefaultDirectory().
    static std::filesystem::path rememberedDirectory(Settings& settings);
    /// Makes "<home>/Music/Quorvales Bounces" (errors ignored), remembers and returns it.
    static std::filesystem::path seedDefaultDirectory(Settings& settings);
    /// Remembers the folder holding `file` (made when missing, errors ignored).
    static void remember(Settings& settings, const std::filesystem::path& file);

    /// "~/…" for a folder inside `home` (whole path components compared, "~/" for home itself),
    /// otherwise the folder's own name.
    static std::string shortLabel(const std::filesystem::path& folder, const std::filesystem::path& home);
    /// The same against the user's home folder ($HOME).
    static std::string shortLabel(const std::filesystem::path& folder);

    static std::filesystem::path homeFolder();
};

} // namespace qv
