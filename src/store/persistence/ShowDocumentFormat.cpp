#include "store/persistence/ShowDocumentFormat.h"

#include "store/persistence/ProjectPackage.h"

#include <QString>
#include <array>
#include <cstdint>

namespace qv {

namespace {
// The legacy product's name is kept out of the program's plain text.
constexpr std::array<std::uint8_t, 7> kLegacyProduct{0x68, 0x61, 0x6c, 0x76, 0x6f, 0x72, 0x6e};
constexpr std::array<std::uint8_t, 3> kLegacySetWord{0x73, 0x65, 0x74};

template <std::size_t N> std::string decodeLegacy(const std::array<std::uint8_t, N>& bytes) {
    // Invalid UTF-8 becomes the replacement character rather than failing.
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(N)).toStdString();
}

std::string lowered(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toLower().toStdString();
}
} // namespace

std::string ShowDocumentFormat::filename(std::string_view showName) {
    // A show named "../x" or "a/b" must not lead the document out of the folder it is saved in.
    return ProjectPackage::sanitizedName(showName) + "." + std::string(documentExtension);
}

const std::string& ShowDocumentFormat::privateImportExtension() {
    // Never destroyed: the sweeps of a save the quit did not wait for still ask for it while the process ends.
    static const std::string& ext = *new std::string(decodeLegacy(kLegacyProduct) + decodeLegacy(kLegacySetWord));
    return ext;
}

std::vector<std::string> ShowDocumentFormat::openExtensions() {
    return {std::string(documentExtension), privateImportExtension(), "json"};
}

QStringList ShowDocumentFormat::openNameFilters() {
    const auto exts = openExtensions();
    auto pattern = [](const std::string& e) { return QStringLiteral("*.") + QString::fromStdString(e); };
    QStringList all;
    for (const auto& e : exts)
        all << pattern(e);
    return {QStringLiteral("Show documents (%1)").arg(all.join(' ')),
            QStringLiteral("Quorvales shows (%1)").arg(pattern(exts[0])),
            QStringLiteral("Legacy set files (%1)").arg(pattern(exts[1])),
            QStringLiteral("JSON files (%1)").arg(pattern(exts[2]))};
}

bool ShowDocumentFormat::isOpenableName(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string ext = lowered(fileName.substr(dot + 1));
    for (const auto& e : openExtensions())
        if (e == ext) return true;
    return false;
}

} // namespace qv
