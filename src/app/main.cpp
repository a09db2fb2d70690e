// Program entry. The full application scene arrives with the store; until then the window
// shows that the build runs.
#include "platform/settings/JsonFileSettingsStore.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvales");
    QApplication::setOrganizationName("Quorvales");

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
