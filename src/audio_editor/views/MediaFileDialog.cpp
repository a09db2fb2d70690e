#include "audio_editor/views/MediaFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace qv::audioeditor {

std::vector<std::filesystem::path> MediaFileDialog::chooseMedia(const std::string& message,
                                                                const std::set<std::string>& extensions) {
    // Name filters match case-sensitively here, so both spellings are listed.
    QStringList patterns;
    for (const auto& ext : extensions) {
        const QString e = QString::fromStdString(ext);
        patterns << "*." + e << "*." + e.toUpper();
    }
    const QString filter = "Media with audio (" + patterns.join(' ') + ");;All files (*)";
    const QStringList chosen =
        QFileDialog::getOpenFileNames(parent_, QString::fromStdString(message), QString(), filter);
    std::vector<std::filesystem::path> files;
    files.reserve(std::size_t(chosen.size()));
    for (const QString& file : chosen) files.emplace_back(file.toStdString());
    return files;
}

} // namespace qv::audioeditor
