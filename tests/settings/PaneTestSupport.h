#pragma once
// What the pane tests share: the labels a pane shows, and a pane rendered on the hub's dark ground.
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "shell/ShellTestSupport.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/SettingsCard.h"

namespace qv::test {

/// The texts of the labels named `objectName` under `root`, in layout order.
inline QStringList labelTexts(const QWidget& root, const QString& objectName) {
    QStringList texts;
    for (auto* label : root.findChildren<QLabel*>(objectName))
        texts << label->text();
    return texts;
}

inline QStringList cardTitles(const QWidget& root) {
    QStringList titles;
    for (auto* card : root.findChildren<SettingsCard*>())
        titles << card->titleLabel()->text();
    return titles;
}

/// Builds a pane with `build` in a host `width` px wide on the hub's ground and renders it, once with
/// animations on and once off, to images/<name>_motion.png and images/<name>.png.
inline void renderPane(const std::function<QWidget*(QWidget* parent)>& build, const QString& name, int width = 700) {
    for (const bool motion : {true, false}) {
        QVMotion::setAnimationsEnabled(motion);
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QVChrome::bg);
        host.setPalette(palette);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(build(&host));
        layout->addStretch(1);
        host.resize(width, 200);
        host.show();
        QApplication::processEvents();
        host.resize(width, std::max(200, host.layout()->totalHeightForWidth(width)));
        QApplication::processEvents();
        savePng(host, name + (motion ? "_motion" : ""));
    }
    QVMotion::setAnimationsEnabled(false);
}

} // namespace qv::test
