#include "shell/sheets/SettingsPanePanel.h"

#include "shell/PlaceholderPanel.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
} // namespace

QWidget* settingsPanePanel(ShellState& shell, QWidget* parent) {
    auto* panel = new PlaceholderPanel(QString(), QString(), parent);
    panel->setObjectName(QStringLiteral("settingsPane"));
    // A newly shown hub starts on General; a pane asked for replaces it, and a change to none is ignored.
    auto show = [panel](SettingsPane pane) {
        panel->setText(qs(settings_pane::title(pane)), qs(settings_pane::subtitle(pane)));
    };
    show(shell.settingsPane().value_or(SettingsPane::general));
    QObject::connect(&shell, &ShellState::settingsPaneChanged, panel, [&shell, show] {
        if (const auto pane = shell.settingsPane()) show(*pane);
    });
    return panel;
}

} // namespace qv
