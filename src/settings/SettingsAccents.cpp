/*
 * Builds small decorated pieces of a settings pane as plain Qt widgets that belong to the parent
 * they are given. The safety row takes its shield from the symbol mark, whose widget keeps its own
 * symbol, colour and size and draws from them on each paint event. Button and divider get their
 * colours once, when they are made, the button through a style sheet and the divider through its
 * palette.
 */
#include "settings/SettingsAccents.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SettingsCard.h"

namespace qv {

namespace {

constexpr int kShieldSize = 14;

// Writes the colour as #AARRGGBB, a form Qt style sheets read, so a translucent colour keeps its
// alpha; opaque red gives #ffff0000.
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

class SymbolMark final : public QWidget {
public:
    // The symbol is copied into a string, because painting happens long after the caller's view
    // may have gone.
    SymbolMark(std::string_view symbol, const QColor& color, double size, QWidget* parent)
        : QWidget(parent), symbol_(symbol), color_(color), size_(size) {
        // Rounded up so that a fractional size still fits: 12.5 gives a 13 px square, while the
        // symbol itself is drawn at 12.5.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        ShellIcons::paint(painter, rect(), symbol_, color_, size_);
    }

private:
    std::string symbol_;
    QColor color_;
    double size_;
};

} // namespace

QWidget* safetyRow(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("safetyRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* shield = symbolMark("checkmark.shield.fill", toQColor(QVColor::playlist), kShieldSize, row);
    shield->setObjectName(QStringLiteral("safetyRowShield"));
    shield->setFixedSize(kShieldSize, kShieldSize + 2); // drawn centred: 1 px down, on the first line's height
    layout->addWidget(shield, 0, Qt::AlignTop);
    auto* label = ShellStyle::label(text, QVFonts::system(12), QVChrome::text, row);
    label->setObjectName(QStringLiteral("safetyRowText"));
    // Without this the label guesses the format, and a sentence holding something like a tag would
    // be shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label, 1, Qt::AlignTop);
    return row;
}

QWidget* symbolMark(std::string_view symbol, const QColor& color, double size, QWidget* parent) {
    return new SymbolMark(symbol, color, size, parent);
}

QPushButton* prominentButton(const QString& text, const QColor& tint, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(QVFonts::system(13, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    // Each state uses one colour for both fill and border, so no outline shows, except when
    // disabled, where the border has its own.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; border: 1px solid %1;"
                                         " border-radius: 6px; padding: 5px 14px; }"
                                         "QPushButton:hover { background: %2; border-color: %2; }"
                                         "QPushButton:pressed { background: %3; border-color: %3; }"
                                         // A main action that is not available now must look it.
                                         "QPushButton:disabled { background: %4; color: %5; border-color: %6; }")
                              .arg(css(tint), css(tint.lighter(112)), css(tint.darker(120)), css(QVChrome::panel),
                                   css(QVChrome::muted), css(QVChrome::border)));
    return button;
}

QWidget* settingsDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("settingsDivider"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A plain child widget does not fill itself; with this on, Qt paints it in the palette's
    // Window colour, which is set just below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, SettingsCard::stroke());
    line->setPalette(palette);
    return line;
}

} // namespace qv
