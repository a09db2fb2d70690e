#pragma once
// Media files whose headers claim far more frames than they hold, made from honest files by patching the
// field that states the length: a FLAC stream header, a CAF packet table, an AIFF-C frame count, a WAV
// fact chunk. Each helper writes the patched copy and returns false when the honest file lacks the field
// it patches; makeLyingFiles makes one of each with sox and ffmpeg.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace qv::test {

/// The frames every lie here claims: 264,811,680 (about 100 minutes at 44.1 kHz).
constexpr std::uint32_t kClaimedFrames = 264811680;

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Writes `value` at `at` in `bytes` as `width` bytes, most significant first or last.
inline void putNumber(std::string& bytes, std::size_t at, std::uint64_t value, int width, bool bigEndian) {
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        bytes[at + std::size_t(i)] = char((value >> shift) & 0xff);
    }
}

inline std::uint64_t getNumber(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

/// A copy of `in` with a big-endian (`bigEndian`) or little-endian 32-bit `value` written `offset` bytes
/// after the first `tag` (a chunk's four letters: "COMM", "fact", ...).
inline bool patchAfterTag(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& tag,
                          std::size_t offset, std::uint32_t value, bool bigEndian) {
    std::string bytes = readBytes(in);
    const std::size_t at = bytes.find(tag);
    if (at == std::string::npos || at + offset + 4 > bytes.size()) return false;
    putNumber(bytes, at + offset, value, 4, bigEndian);
    writeBytes(out, bytes);
    return true;
}

/// A FLAC whose stream header claims kClaimedFrames (the low 32 bits of its 36-bit total-samples field).
inline bool flacClaimingMore(const std::filesystem::path& in, const std::filesystem::path& out) {
    std::string bytes = readBytes(in);
    if (bytes.size() < 26 || bytes.compare(0, 4, "fLaC") != 0) return false;
    putNumber(bytes, 22, kClaimedFrames, 4, true);
    writeBytes(out, bytes);
    return true;
}

/// An AIFF-C holding IMA4 whose frame count claims kClaimedFrames (it counts packets of 64 frames).
inline bool aifcClaimingMore(const std::filesystem::path& in, const std::filesystem::path& out) {
    return patchAfterTag(in, out, "COMM", 10, kClaimedFrames / 64, true);
}

/// A WAV of a block codec whose fact chunk claims kClaimedFrames.
inline bool wavFactClaimingMore(const std::filesystem::path& in, const std::filesystem::path& out) {
    return patchAfterTag(in, out, "fact", 8, kClaimedFrames, false);
}

/// The chunks of a CAF: type, offset of the chunk's header, size of its data.
struct CafChunk {
    std::string type;
    std::size_t at;
    std::size_t size;
};

inline std::vector<CafChunk> cafChunks(const std::string& bytes) {
    std::vector<CafChunk> chunks;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const auto size = std::int64_t(getNumber(bytes, at + 4, 8));
        chunks.push_back({bytes.substr(at, 4), at, std::size_t(size < 0 ? bytes.size() - at - 12 : size)});
        if (size < 0) break;
        at += 12 + std::size_t(size);
    }
    return chunks;
}

inline const CafChunk* findChunk(const std::vector<CafChunk>& chunks, const std::string& type) {
    for (const CafChunk& c : chunks)
        if (c.type == type) return &c;
    return nullptr;
}

inline std::string cafVarint(std::uint64_t value) {
    std::string out(1, char(value & 0x7f));
    for (value >>= 7; value > 0; value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7f)));
    return out;
}

inline std::uint64_t readCafVarint(const std::string& bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (;;) {
        const auto byte = std::uint8_t(bytes[at++]);
        value = value << 7 | (byte & 0x7f);
        if (!(byte & 0x80)) return value;
    }
}

/// A CAF of a codec whose packets vary in size (ALAC, as FFmpeg writes it: a packet table of byte sizes)
/// rewritten so that the table also gives each packet's frames, the first claiming kClaimedFrames: a jump
/// of that many frames between the first packet and the second.
inline bool cafWithAPacketClaimingMore(const std::filesystem::path& in, const std::filesystem::path& out) {
    const std::string bytes = readBytes(in);
    const auto chunks = cafChunks(bytes);
    const CafChunk* desc = findChunk(chunks, "desc");
    const CafChunk* pakt = findChunk(chunks, "pakt");
    if (!desc || !pakt || desc->size < 32 || pakt->size < 24) return false;
    const std::uint64_t framesPerPacket = getNumber(bytes, desc->at + 12 + 20, 4);
    const std::uint64_t packets = getNumber(bytes, pakt->at + 12, 8);
    if (framesPerPacket == 0 || packets < 2) return false;
    std::string table;
    std::uint64_t claimed = 0;
    std::size_t at = pakt->at + 12 + 24;
    for (std::uint64_t p = 0; p < packets; ++p) {
        const std::uint64_t frames = p == 0 ? kClaimedFrames : framesPerPacket;
        table += cafVarint(readCafVarint(bytes, at)) + cafVarint(frames);
        claimed += frames;
    }
    std::string body = bytes.substr(pakt->at + 12, 24) + table;
    putNumber(body, 8, claimed, 8, true);
    std::string header = "pakt" + std::string(8, '\0');
    putNumber(header, 4, body.size(), 8, true);
    std::string patched = bytes.substr(0, pakt->at) + header + body + bytes.substr(pakt->at + 12 + pakt->size);
    putNumber(patched, desc->at + 12 + 20, 0, 4, true); // frames per packet now come from the table
    writeBytes(out, patched);
    return true;
}

/// A CAF of a codec with packets of fixed size (IMA4) given a packet table that claims kClaimedFrames.
inline bool cafWithATableClaimingMore(const std::filesystem::path& in, const std::filesystem::path& out) {
    const std::string bytes = readBytes(in);
    const auto chunks = cafChunks(bytes);
    const CafChunk* desc = findChunk(chunks, "desc");
    const CafChunk* data = findChunk(chunks, "data");
    if (!desc || !data || findChunk(chunks, "pakt")) return false;
    const std::uint64_t framesPerPacket = getNumber(bytes, desc->at + 12 + 20, 4);
    if (framesPerPacket == 0) return false;
    std::string pakt = "pakt" + std::string(8 + 24, '\0');
    putNumber(pakt, 4, 24, 8, true);
    putNumber(pakt, 12, kClaimedFrames / framesPerPacket, 8, true);
    putNumber(pakt, 20, kClaimedFrames, 8, true);
    writeBytes(out, bytes.substr(0, data->at) + pakt + bytes.substr(data->at));
    return true;
}

/// An honest file and its copy under a header that claims kClaimedFrames.
struct LyingFile {
    std::string name; // the lying copy's file name
    std::filesystem::path honest;
    std::filesystem::path lying;
    bool wholeLastBlock; // the honest header cut the codec's last block short: the lying copy yields it whole
};

/// A tenth of a second of stereo tone at 44.1 kHz in each format whose header can claim more than the file
/// holds, as sox and ffmpeg write it, and its lying copy, all in `folder`. Empty when a tool or a patch
/// failed (is sox or ffmpeg missing? scripts/install-deps.sh).
inline std::vector<LyingFile> makeLyingFiles(const std::filesystem::path& folder) {
    std::vector<std::vector<float>> tone(2, std::vector<float>(4410));
    for (std::size_t i = 0; i < tone[0].size(); ++i) {
        tone[0][i] = float(0.5 * std::sin(2 * M_PI * 440 * double(i) / 44100));
        tone[1][i] = float(0.3 * std::sin(2 * M_PI * 660 * double(i) / 44100));
    }
    const auto source = folder / "tone.wav";
    writeWav(source, tone, 44100, 16);
    struct Recipe {
        const char* name;
        const char* encode; // {in} the tone, {out} the honest file
        bool (*lie)(const std::filesystem::path&, const std::filesystem::path&);
        bool wholeLastBlock;
    };
    const Recipe recipes[] = {
        {"lie.flac", "sox {in} {out}", flacClaimingMore, false},
        {"lie-alac.caf", "ffmpeg -y -i {in} -c:a alac {out}", cafWithAPacketClaimingMore, false},
        {"lie-ima4.caf", "ffmpeg -y -i {in} -c:a adpcm_ima_qt {out}", cafWithATableClaimingMore, false},
        {"lie.aifc", "ffmpeg -y -i {in} -c:a adpcm_ima_qt {out}", aifcClaimingMore, false},
        {"lie-fact.wav", "sox {in} -e ima-adpcm {out}", wavFactClaimingMore, true},
    };
    std::vector<LyingFile> files;
    for (const Recipe& r : recipes) {
        LyingFile file{r.name, folder / ("honest-" + std::string(r.name)), folder / r.name, r.wholeLastBlock};
        std::string command = r.encode;
        command.replace(command.find("{in}"), 4, source.string());
        command.replace(command.find("{out}"), 5, file.honest.string());
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0 || !r.lie(file.honest, file.lying)) return {};
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace qv::test
