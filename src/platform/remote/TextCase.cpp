#include "platform/remote/TextCase.h"

#include <QString>

#include <algorithm>

namespace qv::remote {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QString utf16(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Plain ASCII, what nearly every request holds, maps byte by byte to what the Unicode mapping gives, without
// the round trip through UTF-16 on every request.
std::string asciiMapped(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out)
        if (c >= from && c < from + 26) c = char(c - from + to);
    return out;
}

} // namespace

std::string lowerCased(std::string_view text) {
    return isAscii(text) ? asciiMapped(text, 'A', 'a') : utf16(text).toLower().toStdString();
}

std::string upperCased(std::string_view text) {
    return isAscii(text) ? asciiMapped(text, 'a', 'A') : utf16(text).toUpper().toStdString();
}

} // namespace qv::remote
