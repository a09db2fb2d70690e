// WAV and AIFF headers read in place. Every rule here is narrower than libsndfile's reading: a file
// this parse is unsure of (a missing pad byte, a data chunk that overruns the file, a compressed or
// packed encoding, a fractional rate) gets no answer, and libsndfile reads it instead, so the two
// never disagree on a length.
#include "platform/audio/PcmHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qv::audio {

namespace {

constexpr int kMaxChunks = 64; // a header of more chunks than this is left to libsndfile

/// The file's bytes: the head already read, the rest by positioned reads.
class HeaderBytes {
public:
    HeaderBytes(int fd, std::int64_t size, const unsigned char* head, std::size_t got)
        : fd_(fd), size_(size), head_(head), got_(got) {}

    std::int64_t size() const { return size_; }

    bool read(std::int64_t at, unsigned char* out, std::size_t n) const {
        if (at < 0 || at + std::int64_t(n) > size_) return false;
        if (at + std::int64_t(n) <= std::int64_t(got_)) {
            std::memcpy(out, head_ + at, n);
            return true;
        }
        return ::pread(fd_, out, n, at) == ssize_t(n);
    }

private:
    int fd_;
    std::int64_t size_;
    const unsigned char* head_;
    std::size_t got_;
};

std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }
std::uint32_t be16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]); }
std::uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }

bool is(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool plainSampleBits(std::uint32_t bits, bool isFloat) {
    return isFloat ? bits == 32 || bits == 64 : bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

std::optional<double> seconds(std::int64_t frames, std::uint32_t rate) {
    if (frames <= 0 || rate == 0) return std::nullopt;
    return double(frames) / double(rate);
}

std::optional<double> wavDuration(const HeaderBytes& bytes, std::uint32_t riffSize) {
    // The tail shared by the KSDATAFORMAT_SUBTYPE GUIDs of PCM and IEEE float.
    static constexpr unsigned char kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    unsigned char h[40];
    bool haveFormat = false, isFloat = false;
    std::uint32_t channels = 0, rate = 0, align = 0, bits = 0;
    std::int64_t at = 12;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        if (!bytes.read(at, h, 8)) return std::nullopt;
        const std::uint32_t size = le32(h + 4);
        if (is(h, "fmt ")) {
            if (haveFormat || size < 16 || !bytes.read(at + 8, h, std::min<std::uint32_t>(size, 40)))
                return std::nullopt;
            std::uint32_t tag = le16(h);
            channels = le16(h + 2);
            rate = le32(h + 4);
            align = le16(h + 12);
            bits = le16(h + 14);
            if (tag == 0xfffe) { // extensible: the real tag leads the sub-format GUID
                if (size < 40 || le16(h + 18) != bits || std::memcmp(h + 26, kSubtypeTail, 14) != 0)
                    return std::nullopt;
                tag = le16(h + 24);
            }
            if (tag != 1 && tag != 3) return std::nullopt;
            isFloat = tag == 3;
            haveFormat = true;
        } else if (is(h, "data")) {
            if (!haveFormat || !plainSampleBits(bits, isFloat) || channels == 0 || align != channels * (bits / 8))
                return std::nullopt;
            const std::int64_t end = at + 8 + std::int64_t(size);
            if (size % align != 0 || end > bytes.size() || end > 8 + std::int64_t(riffSize)) return std::nullopt;
            return seconds(size / align, rate);
        }
        if (size % 2 != 0) return std::nullopt; // the pad byte some writers leave out
        at += 8 + std::int64_t(size);
    }
    return std::nullopt;
}

/// An 80-bit IEEE extended rate that is a whole number of hertz; nothing otherwise.
std::optional<std::uint32_t> extendedRate(const unsigned char* p) {
    if (p[0] & 0x80) return std::nullopt;
    const int exponent = int(be16(p) & 0x7fff) - 16383;
    if (exponent < 0 || exponent > 30) return std::nullopt;
    const std::uint64_t mantissa = std::uint64_t(be32(p + 2)) << 32 | be32(p + 6);
    const int shift = 63 - exponent;
    if (mantissa & ((std::uint64_t(1) << shift) - 1)) return std::nullopt;
    return std::uint32_t(mantissa >> shift);
}

std::optional<double> aiffDuration(const HeaderBytes& bytes, bool aifc) {
    unsigned char h[26];
    std::optional<std::int64_t> frames, dataBytes;
    std::uint32_t rate = 0, frameBytes = 0;
    std::int64_t at = 12;
    for (int chunk = 0; chunk < kMaxChunks && !(frames && dataBytes); ++chunk) {
        if (!bytes.read(at, h, 8)) return std::nullopt;
        const std::uint32_t size = be32(h + 4);
        if (is(h, "COMM")) {
            if (frames || size < (aifc ? 22u : 18u) || !bytes.read(at + 8, h, aifc ? 22 : 18)) return std::nullopt;
            const std::uint32_t channels = be16(h), bits = be16(h + 6);
            bool isFloat = false;
            if (aifc) {
                const unsigned char* kind = h + 18;
                if (is(kind, "fl32") || is(kind, "FL32") || is(kind, "fl64") || is(kind, "FL64")) {
                    isFloat = true;
                    if (bits != (kind[2] == '3' ? 32u : 64u)) return std::nullopt;
                } else if (!is(kind, "NONE") && !is(kind, "sowt")) {
                    return std::nullopt;
                }
            }
            const auto r = extendedRate(h + 8);
            if (!r || channels == 0 || channels > 0x7fff || !plainSampleBits(bits, isFloat)) return std::nullopt;
            frames = be32(h + 2);
            rate = *r;
            frameBytes = channels * (bits / 8);
        } else if (is(h, "SSND")) {
            // The offset and block size words come first; a non-zero offset is left to libsndfile.
            if (dataBytes || size < 8 || !bytes.read(at + 8, h, 8) || be32(h) != 0) return std::nullopt;
            if (at + 8 + std::int64_t(size) > bytes.size()) return std::nullopt;
            dataBytes = std::int64_t(size) - 8;
        }
        if (size % 2 != 0) return std::nullopt;
        at += 8 + std::int64_t(size);
    }
    // The frames the header states must be exactly the sound data the file holds.
    if (!frames || !dataBytes || *frames * frameBytes != *dataBytes) return std::nullopt;
    return seconds(*frames, rate);
}

} // namespace

std::optional<double> plainPcmDuration(int fd, std::int64_t fileSize, const unsigned char* head, std::size_t got) {
    if (got < 12) return std::nullopt;
    const HeaderBytes bytes(fd, fileSize, head, got);
    if (is(head, "RIFF") && is(head + 8, "WAVE")) return wavDuration(bytes, le32(head + 4));
    if (is(head, "FORM") && (is(head + 8, "AIFF") || is(head + 8, "AIFC")))
        return aiffDuration(bytes, is(head + 8, "AIFC"));
    return std::nullopt;
}

} // namespace qv::audio
