#pragma once
// Media an operator can point a pad at that give no sound, one of each kind: a device, a pipe, a folder,
// an empty WAV and a WAV whose header is not one, each with the reason the program gives for it.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

struct UnplayableMedium {
    std::string title; // a pad title naming it
    std::filesystem::path path;
    std::string why;
    bool toldFromStatus; // the file's status says it, with no read of the file
};

/// Makes the pipe, the folder and the two WAVs in `folder`; the device is /dev/zero.
inline std::vector<UnplayableMedium> makeUnplayableMedia(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder / "Folder.wav");
    ::mkfifo((folder / "Pipe.wav").c_str(), 0600);
    std::ofstream(folder / "Empty.wav", std::ios::binary).flush();
    std::ofstream broken(folder / "Broken.wav", std::ios::binary);
    for (int i = 0; i < 20; ++i)
        broken << "no RIFF here, only words\n";
    broken.close();
    return {
        {"Zero", "/dev/zero", "it is a device, not a file", true},
        {"Pipe", folder / "Pipe.wav", "it is a pipe, not a file", true},
        {"Folder", folder / "Folder.wav", "it is a folder, not a file", true},
        {"Empty", folder / "Empty.wav", "the file is empty", true},
        {"Broken", folder / "Broken.wav", "not a readable audio file", false},
    };
}

} // namespace qv::test
