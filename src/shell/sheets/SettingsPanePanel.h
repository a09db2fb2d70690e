#pragma once
// Stands in for the settings hub until it is built: names the pane an opener asked for (title and subtitle)
// and follows the store's pane while shown, as the hub will.
#include <QWidget>

namespace qv {

class ShellState;

QWidget* settingsPanePanel(ShellState& shell, QWidget* parent = nullptr);

} // namespace qv
