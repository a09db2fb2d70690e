#include "shell/widgets/FileDialogs.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace qv::shell {

namespace {

/// Icons and types from a file's name and status alone. Called from the dialog's listing thread too: it
/// keeps no state of its own.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) return icon(Folder);
        return icon(File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.isDefault() || mime.comment().isEmpty() ? QStringLiteral("File") : mime.comment();
    }
};

} // namespace

void prepareFileDialog(QFileDialog& dialog) {
    static NameOnlyIconProvider provider; // stateless; outlives every dialog
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&provider);
}

} // namespace qv::shell
