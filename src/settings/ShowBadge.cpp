#include "settings/ShowBadge.h"

#include <QHBoxLayout>
#include <QLabel>

#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"

namespace qv {

QWidget* showBadge(QWidget* parent) {
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("showBadge"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto* icon = new QLabel(badge);
    icon->setObjectName(QStringLiteral("showBadgeIcon"));
    icon->setPixmap(ShellIcons::pixmap("doc.badge.gearshape", toQColor(QVColor::accent), 11, QFont::DemiBold,
                                       badge->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = ShellStyle::label(QStringLiteral("These options save into this project file on Save (Ctrl+S)"),
                                   QVFonts::system(11), toQColor(QVColor::muted), badge);
    text->setObjectName(QStringLiteral("showBadgeText"));
    row->addWidget(text, 0, Qt::AlignVCenter);
    return badge;
}

} // namespace qv
