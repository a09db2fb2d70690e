/*
 * Runs a file dialog filtered by the given extensions and returns the picked paths, or an empty
 * list when the dialog is not accepted.
 */
#include "audio_editor/views/MediaFileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/WindowQuestion.h"

namespace qv::audioeditor {

std::vector<std::filesystem::path> MediaFileDialog::chooseMedia(const std::string& message,
                                                                const std::set<std::string>& extensions) {
    // Name filters match case-sensitively here, so both spellings are listed.
    QStringList patterns;
    // Extensions are expected without a dot: mp4 and wav give "*.mp4 *.MP4 *.wav *.WAV". A file
    // with a mixed spelling such as Mp4 is reached through the All files filter.
    for (const auto& ext : extensions) {
        const QString e = QString::fromStdString(ext);
        patterns << "*." + e << "*." + e.toUpper();
    }
    const QString filter = "Media with audio (" + patterns.join(' ') + ");;All files (*)";
    // parent_ is a QPointer and reads as null once the widget is gone; the dialog then opens
    // without a parent.
    QFileDialog dialog(parent_, QString::fromStdString(message));
    shell::prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    // The selection is read only after acceptance, because a dismissed dialog can still report
    // one.
    const QStringList chosen = shell::WindowQuestion::ask(dialog, dialog.parentWidget()) == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    std::vector<std::filesystem::path> files;
    files.reserve(std::size_t(chosen.size()));
    for (const QString& file : chosen) files.emplace_back(file.toStdString());
    return files;
}

} // namespace qv::audioeditor
