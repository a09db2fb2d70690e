/*
 * Builds one fixed notice row through projectLine; it keeps no state and connects no signals.
 */
#include "settings/ShowBadge.h"

#include "shell/widgets/SettingsCard.h"

namespace qv {

QWidget* showBadge(QWidget* parent) {
    return projectLine(QStringLiteral("These options save into this project file on Save (Ctrl+S)"),
                       QStringLiteral("showBadge"), parent);
}

} // namespace qv
