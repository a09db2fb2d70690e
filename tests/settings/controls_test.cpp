// The shared settings controls as the operator sees them on a card.
#include <QAbstractButton>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstdlib>

#include "SettingsTestSupport.h"
#include "settings/SettingsControls.h"
#include "shell/widgets/SettingsCard.h"

namespace qv::test {
namespace {

// The largest difference of any pixel inside `control`'s indicator from the card's fill.
int indicatorContrast(QAbstractButton& control, const QImage& card, QPoint at) {
    QStyleOptionButton option;
    option.initFrom(&control);
    const bool radio = !qobject_cast<QCheckBox*>(&control);
    const QRect box = control.style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &control);
    const QColor fill = SettingsCard::fill();
    int most = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = card.pixelColor(at + QPoint(x, y));
            most = std::max(most, std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                                      std::abs(c.blue() - fill.blue()));
        }
    return most;
}

TEST(SettingsControls, AnOffToggleAndAnUnmarkedRadioStandOutFromTheCard) {
    ensureSettingsGui();
    SettingsCard card(QStringLiteral("Card"));
    card.setAttribute(Qt::WA_DontShowOnScreen);
    QCheckBox* toggle = card.add(settingsToggle(QStringLiteral("Off")));
    auto* choice =
        card.add(new SettingsChoice(QStringLiteral("Pick"), {QStringLiteral("A"), QStringLiteral("B")},
                                    SettingsChoice::Style::radio));
    choice->setCurrent(-1);
    card.resize(400, 200);
    card.show();
    QCoreApplication::processEvents();
    const QImage image = card.grab().toImage();
    EXPECT_FALSE(toggle->isChecked());
    // A rim the operator can find at a glance, not a shade off the card.
    EXPECT_GE(indicatorContrast(*toggle, image, toggle->mapTo(&card, QPoint())), 120);
    QAbstractButton* radio = choice->option(0);
    EXPECT_GE(indicatorContrast(*radio, image, radio->mapTo(&card, QPoint())), 120);
}

} // namespace
} // namespace qv::test
