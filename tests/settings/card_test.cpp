// The settings card lays long texts out at the pane's width: wrapped lines span the card and the card grows
// to hold them, in the muted colour the shell's style sheet would otherwise override.
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>

#include "SettingsTestSupport.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/widgets/SettingsCard.h"

namespace qv::test {
namespace {

TEST(SettingsCardLayout, WrappedLinesSpanTheCardAndAreNeverCut) {
    ensureSettingsGui();
    const QString text = QString("A line long enough to wrap several times at this width. ").repeated(6);
    for (const int width : {300, 520, 900}) {
        SCOPED_TRACE(width);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setAttribute(Qt::WA_DontShowOnScreen);
        auto* column = new SettingsColumn;
        auto* card = column->add(new SettingsCard(QStringLiteral("Title"), text));
        QLabel* note = card->add(settingsNote(text));
        auto* toggle = card->add(new QCheckBox(QStringLiteral("A toggle"), card));
        area.setWidget(column);
        area.resize(width, 800);
        area.show();
        QCoreApplication::processEvents();
        const int inner = card->width() - 2 * SettingsCard::kPadding;
        EXPECT_EQ(card->width(), area.viewport()->width());
        for (QLabel* label : {card->subtitleLabel(), note}) {
            EXPECT_EQ(label->width(), inner);
            EXPECT_GE(label->height(), label->heightForWidth(inner)); // every wrapped line shows
            EXPECT_EQ(label->palette().color(QPalette::WindowText), toQColor(QVColor::muted));
        }
        // Other controls keep their own width at the leading edge.
        EXPECT_EQ(toggle->x(), SettingsCard::kPadding);
        EXPECT_LT(toggle->width(), inner);
        EXPECT_LE(toggle->geometry().bottom(), card->height() - SettingsCard::kPadding);
    }
}

} // namespace
} // namespace qv::test
