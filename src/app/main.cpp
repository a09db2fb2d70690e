// Program entry. The full application scene arrives with the store; until then the window
// shows that the build runs.
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/JsonFileSettingsStore.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvales");
    QApplication::setOrganizationName("Quorvales");

    // The per-user folders sit beside the legacy product's, directly under the desktop's data and
    // documents folders, so its folders can be taken over.
    qv::QuorvalePaths::setBaseFolders(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());

    const auto configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    qv::SettingsStore::installStandard(
        std::make_shared<qv::JsonFileSettingsStore>(std::filesystem::path(configDir.toStdString()) / "settings.json"));

    QMainWindow window;
    window.setWindowTitle("Quorvales");
    window.resize(1280, 800);
    auto* label = new QLabel("Quorvales");
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return app.exec();
}
