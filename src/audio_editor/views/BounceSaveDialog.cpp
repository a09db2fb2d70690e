/*
 * Builds the chooser a bounce calls when it needs a destination: a function that sets up a save
 * dialog from the request, runs it and returns the chosen path, or nothing when the operator
 * cancels.
 */
#include "audio_editor/views/BounceSaveDialog.h"

#include <QFileDialog>
#include <QPointer>

#include "shell/frame/WindowStacking.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/WindowQuestion.h"

namespace qv::audioeditor {

namespace {

// An extension other than "aiff" or "m4a" gets the WAV label.
QString typeName(const std::string& extension) {
    if (extension == "aiff") return QStringLiteral("AIFF audio");
    if (extension == "m4a") return QStringLiteral("M4A audio");
    return QStringLiteral("WAV audio");
}

} // namespace

BounceFileChooser bounceSaveDialog(QWidget* parent) {
    // The chooser can be kept longer than its parent widget lives. The guarded pointer turns null
    // then, and the dialog opens over the operator window instead.
    QPointer<QWidget> owner(parent);
    return [owner](const BounceSaveRequest& request) -> std::optional<std::filesystem::path> {
        QFileDialog dialog(owner ? owner.data() : WindowStacking::operatorWindow());
        shell::prepareFileDialog(dialog);
        // The message goes where this desktop's dialogs have room for it: the title.
        dialog.setWindowTitle(QString::fromStdString(request.message));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(QString::fromStdString(request.folder.string()));
        dialog.selectFile(QString::fromStdString(request.proposedName));
        const QString ext = QString::fromStdString(request.extension);
        dialog.setDefaultSuffix(ext);
        // Name filters match case-sensitively here, so both spellings are listed.
        dialog.setNameFilter(typeName(request.extension) + " (*." + ext + " *." + ext.toUpper() + ")");
        // An accepted dialog without a file counts as a cancel, so front() below has an entry to
        // read.
        if (shell::WindowQuestion::ask(dialog, dialog.parentWidget()) != QDialog::Accepted ||
            dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().front().toStdString());
    };
}

} // namespace qv::audioeditor
