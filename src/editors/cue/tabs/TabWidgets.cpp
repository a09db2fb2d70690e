/*
 * Supplies ready-styled controls for the tab pages to place and connect themselves. Both factories
 * switch keyboard focus off, so clicking a control leaves the focus where it was, for instance in
 * a text field. The card hands out its layout and paints its own background.
 */
#include "editors/cue/tabs/TabWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "editors/cue/EditorBlocks.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"

namespace qv {

TabCard::TabCard(QWidget* parent) : QWidget(parent) {
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(8, 8, 8, 8);
    content_->setSpacing(6);
}

// Qt paints a parent before its children, so this fill ends up behind the content. It uses the
// current rect() and therefore follows a resize.
void TabCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), toQColor(QVColor::panel), std::nullopt, 4);
}

QVButton* miniButton(const QString& title, QWidget* parent) {
    auto* b = new QVButton(title, parent);
    b->setLabelFont(QVFonts::system(10, QFont::Medium));
    b->setPadding({7, 2, 7, 2});
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setLook({toQColor(QVColor::text), toQColor(QVColor::panelElevated), toQColor(QVColor::border), 5});
    return b;
}

QCheckBox* tabCheckBox(const QString& title, double pointSize, QWidget* parent) {
    auto* c = new QCheckBox(title, parent);
    c->setFont(QVFonts::system(pointSize));
    c->setFocusPolicy(Qt::NoFocus);
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

} // namespace qv
