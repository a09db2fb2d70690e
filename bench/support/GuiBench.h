#pragma once
// The application of a benchmark that paints the program's views: offscreen, with the shell's style
// sheet and the operator's animation setting, as the program shows them.
#include <QApplication>

#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "support/GuiApp.h"

namespace qv::bench {

inline QApplication& styledOffscreenApp(bool animations) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication& app = test::guiApp();
    QVMotion::setAnimationsEnabled(animations);
    ShellStyle::applyToApplication(app);
    return app;
}

} // namespace qv::bench
