/*
 * Puts the store's questions to the operator as Qt dialogs and shows files in the desktop's file
 * manager. Each question builds its dialog on the stack over the window parent() picks, runs it
 * through WindowQuestion::ask and turns the result into standard types; backing out of a text or
 * file question gives nullopt, and of an alert the escape button's index. Revealing a file works
 * differently: it may finish after the call has returned, and it falls back from selecting the
 * file to opening its folder, and then to an alert.
 */
#include "app/QtStorePrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/frame/WindowStacking.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/WindowQuestion.h"

namespace qv::app {

namespace {

// Extensions wav and mp3 give the pattern "*.wav *.mp3". The second filter still admits other
// files, so a chosen path need not have a listed extension. No extensions means no filters, and
// the callers then leave the dialog's own setting alone.
QStringList nameFilters(const StoreFilePanel& panel) {
    if (panel.extensions.empty()) return {};
    QStringList patterns;
    for (const auto& ext : panel.extensions)
        patterns << "*." + QString::fromStdString(ext);
    return {QObject::tr("Accepted files (%1)").arg(patterns.join(' ')), QObject::tr("All files (*)")};
}

QString qs(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The answer's button is an index into the alert's own list, whatever order Qt shows the buttons
// in.
StoreAlertAnswer runAlert(QWidget* parent, const StoreAlert& a) {
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(QString::fromStdString(a.title));
    box.setInformativeText(QString::fromStdString(a.message));
    switch (a.style) {
    case StoreAlert::Style::informational: box.setIcon(QMessageBox::Information); break;
    case StoreAlert::Style::warning: box.setIcon(QMessageBox::Warning); break;
    case StoreAlert::Style::critical: box.setIcon(QMessageBox::Critical); break;
    }
    // An alert without buttons still gets one, OK, so the count is at least 1 and index 0 exists.
    const int count = a.buttons.empty() ? 1 : int(a.buttons.size());
    // The first button is the default, the last one (when there are several) backs out: Escape and closing
    // the box choose it, unless the alert names another.
    const int escape = a.escapeButton && *a.escapeButton >= 0 && *a.escapeButton < count ? *a.escapeButton : count - 1;
    // Kept in the alert's order, so that a position here is the index to return.
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < count; ++i) {
        const QString text = a.buttons.empty() ? QObject::tr("OK") : QString::fromStdString(a.buttons[std::size_t(i)]);
        // The escape button takes the reject role even when it is the first, but a lone button
        // accepts. With three buttons and no escape named, the roles are accept, destructive,
        // reject. Qt uses roles to arrange the buttons in the desktop's style.
        const auto role = count > 1 && i == escape ? QMessageBox::RejectRole
                          : i == 0                 ? QMessageBox::AcceptRole
                                                   : QMessageBox::DestructiveRole;
        buttons.push_back(box.addButton(text, role));
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons[std::size_t(escape)]);
    QCheckBox* check = a.checkBoxTitle.empty() ? nullptr : new QCheckBox(QString::fromStdString(a.checkBoxTitle));
    // The box takes ownership of the check box here, so the pointer is good for reading until the
    // box goes out of scope.
    if (check) box.setCheckBox(check);
    shell::WindowQuestion::ask(box, parent);
    // Starts from the escape index: if the box ended without a click on one of its buttons, the
    // loop matches nothing and the answer is to back out.
    StoreAlertAnswer answer{escape, check && check->isChecked()};
    for (int i = 0; i < count; ++i)
        if (box.clickedButton() == buttons[std::size_t(i)]) answer.button = i;
    return answer;
}

/// The question with its fields, one above the other, the first holding the keyboard focus: the first
/// button (the default, so Return takes it) accepts, any other or Escape backs out.
std::optional<std::vector<std::string>> runTextPrompt(QWidget* parent, const StoreTextPrompt& t) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("textPrompt"));
    dialog.setWindowTitle(QApplication::applicationDisplayName());
    // Widgets below are made without a parent; the layout hands them to the dialog, which deletes
    // them when this function returns. The field pointers are therefore read before that.
    auto* column = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QString::fromStdString(t.title));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    if (!t.message.empty()) {
        auto* message = new QLabel(QString::fromStdString(t.message));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    std::vector<QLineEdit*> fields;
    auto* stack = new QVBoxLayout;
    stack->setSpacing(6);
    const auto addField = [&](const std::string& text, const std::string& placeholder) {
        auto* field = new QLineEdit(QString::fromStdString(text));
        field->setPlaceholderText(QString::fromStdString(placeholder));
        field->setFixedSize(280, 24);
        stack->addWidget(field);
        fields.push_back(field);
    };
    addField(t.text, t.placeholder);
    for (const auto& more : t.moreFields)
        addField(more.text, more.placeholder);
    column->addLayout(stack);
    auto* buttons = new QDialogButtonBox;
    // Never empty, so the loop always makes a first button and accept is set before it is used.
    const std::vector<std::string> texts = t.buttons.empty() ? std::vector<std::string>{"OK", "Cancel"} : t.buttons;
    QPushButton* accept = nullptr;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto* b = buttons->addButton(QString::fromStdString(texts[i]),
                                     i == 0 ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
        if (i == 0) accept = b;
    }
    accept->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    // There is always a first field, since the prompt's own text is added before any further ones.
    // Its text is selected, so typing replaces it.
    fields.front()->setFocus();
    fields.front()->selectAll();
    if (shell::WindowQuestion::ask(dialog, parent) != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> answers;
    // Answers follow the order of the fields: the prompt's own first, then moreFields. An accepted
    // field left blank gives an empty string, which differs from the nullopt of backing out.
    for (QLineEdit* field : fields)
        answers.push_back(field->text().toStdString());
    return answers;
}

} // namespace

QWidget* QtStorePrompter::parent() const {
    // The window the operator works in asked (never a stage output, even one that took the keyboard when
    // it was pushed): the question waits over it alone, and the main window's dock stays live.
    if (QWidget* window = WindowStacking::operatorWindow()) return window;
    // The fallback is a guarded pointer: null once that window is destroyed, which leaves the
    // dialog without a parent.
    return parent_.data();
}

int QtStorePrompter::alert(const StoreAlert& a) { return alertWithCheckBox(a).button; }

StoreAlertAnswer QtStorePrompter::alertWithCheckBox(const StoreAlert& a) { return runAlert(parent(), a); }

std::optional<std::string> QtStorePrompter::askText(const StoreTextPrompt& prompt) {
    StoreTextPrompt one = prompt;
    // Cleared on a copy, so the prompt shows exactly one field and the caller's object is
    // untouched. An accepted prompt then has one answer, the front one.
    one.moreFields.clear();
    auto answers = runTextPrompt(parent(), one);
    if (!answers) return std::nullopt;
    return answers->front();
}

std::optional<std::vector<std::string>> QtStorePrompter::askTexts(const StoreTextPrompt& prompt) {
    return runTextPrompt(parent(), prompt);
}

// Picks one existing file, one folder, or either, by foldersOnly and allowFolders. When both are
// set foldersOnly wins, and neither filters nor the extra button are added.
std::optional<std::filesystem::path> QtStorePrompter::openFile(const StoreFilePanel& panel) {
    QFileDialog dialog(parent(), QString::fromStdString(panel.title), qs(panel.directory));
    shell::prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(panel.foldersOnly ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (panel.foldersOnly) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!panel.prompt.empty()) dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    if (const auto filters = nameFilters(panel); !filters.isEmpty() && !panel.foldersOnly)
        dialog.setNameFilters(filters);
    // Filled only by the extra button, whose handler captures it by reference; the handler runs
    // while the dialog is up, within this scope.
    QString chosenFolder;
    if (panel.allowFolders && !panel.foldersOnly) {
        // Qt's dialogs pick files or folders, not both: the widget dialog gets a button that takes the
        // folder it shows.
        auto* takeFolder = new QPushButton(QObject::tr("Choose This Folder"), &dialog);
        QObject::connect(takeFolder, &QPushButton::clicked, &dialog, [&] {
            chosenFolder = dialog.directory().absolutePath();
            // The dialog closes as accepted; its own accept() would insist on a file.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
        // rowCount() is the first row past the existing ones, so the button goes below the rest
        // and spans the full width.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(takeFolder, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (shell::WindowQuestion::ask(dialog, dialog.parentWidget()) != QDialog::Accepted) return std::nullopt;
    // Checked before the selection, because the button closes the dialog without regard to what is
    // selected in the list.
    if (!chosenFolder.isEmpty()) return std::filesystem::path(chosenFolder.toStdString());
    const auto files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return std::filesystem::path(files.first().toStdString());
}

// Picks one or more existing files. The panel's foldersOnly and allowFolders are not consulted
// here.
std::optional<std::vector<std::filesystem::path>> QtStorePrompter::openFiles(const StoreFilePanel& panel) {
    QFileDialog dialog(parent(), QString::fromStdString(panel.title), qs(panel.directory));
    shell::prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!panel.prompt.empty()) dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    if (const auto filters = nameFilters(panel); !filters.isEmpty()) dialog.setNameFilters(filters);
    if (shell::WindowQuestion::ask(dialog, dialog.parentWidget()) != QDialog::Accepted) return std::nullopt;
    std::vector<std::filesystem::path> chosen;
    for (const QString& file : dialog.selectedFiles())
        chosen.emplace_back(file.toStdString());
    // An accepted dialog with nothing selected counts as backing out, so a returned list is never
    // empty.
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

std::optional<std::filesystem::path> QtStorePrompter::saveFile(const StoreFilePanel& panel) {
    QFileDialog dialog(parent(), QString::fromStdString(panel.title), qs(panel.directory));
    shell::prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (const auto filters = nameFilters(panel); !filters.isEmpty()) dialog.setNameFilters(filters);
    // Added by Qt to a typed name that has no suffix: with json first in the list, "evening" is
    // returned as "evening.json". Only the first extension serves this way.
    if (!panel.extensions.empty()) dialog.setDefaultSuffix(QString::fromStdString(panel.extensions.front()));
    if (!panel.suggestedName.empty()) dialog.selectFile(QString::fromStdString(panel.suggestedName));
    if (shell::WindowQuestion::ask(dialog, dialog.parentWidget()) != QDialog::Accepted) return std::nullopt;
    const auto files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return std::filesystem::path(files.first().toStdString());
}

// Tries the most exact view first: a folder is opened, a missing file leads to its parent folder,
// and an existing file is selected through the showItems hook, if set, or else through D-Bus.
// Every path that cannot select the file ends in the open lambda.
void QtStorePrompter::reveal(const std::filesystem::path& path) {
    // Selects the overloads that do not throw. A failed query reads as false, so a path that
    // cannot be examined is handled like a missing file.
    std::error_code ec;
    // Copied, because the lambda may run from the D-Bus reply after this function has returned; it
    // captures no reference to this object.
    const auto opener = openUrl;
    // Nothing on this desktop opens folders: the operator is told where the file is rather than nothing.
    const auto open = [opener, window = QPointer<QWidget>(parent())](const QUrl& url) {
        if (opener ? opener(url) : QDesktopServices::openUrl(url)) return;
        StoreAlert a;
        a.title = "Couldn’t open the file manager";
        a.message = "No file manager opened “" + url.toLocalFile().toStdString() + "”.";
        a.style = StoreAlert::Style::warning;
        // The window may have been closed by the time a late reply arrives. The guarded pointer is
        // then null, and the window the operator works in at that moment is used.
        runAlert(window ? window.data() : WindowStacking::operatorWindow(), a);
    };
    // A folder is opened itself; a file is shown selected in its folder when the file manager can.
    if (std::filesystem::is_directory(path, ec)) {
        open(QUrl::fromLocalFile(qs(path)));
        return;
    }
    const QUrl file = QUrl::fromLocalFile(qs(path));
    const QUrl folder = QUrl::fromLocalFile(qs(path.parent_path()));
    // A file that is not there cannot be selected: its folder is the nearest thing to show.
    if (!std::filesystem::exists(path, ec)) {
        open(folder);
        return;
    }
    // A set hook replaces the D-Bus request entirely; if it returns false, the folder is opened
    // instead.
    if (showItems) {
        if (!showItems(file)) open(folder);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The method takes a list of URIs, hence a list for the single file.
    call << QStringList{file.toString()} << QString();
    // Asked without waiting: a file manager that is slow to start never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, open, folder] {
        if (watcher->isError()) open(folder);
        // Deleted later rather than at once, since this runs inside the watcher's own signal.
        watcher->deleteLater();
    });
}

} // namespace qv::app
