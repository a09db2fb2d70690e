/*
 * Builds labels, chips and prominent buttons in the theme's colours. Both label makers go through
 * setLabelColor(), which writes the colour to the palette and to the label's own sheet. A chip is
 * a checkable button whose on look means lit, and setChipLit() changes that state from code.
 */
#include "shell/theme/ThemedWidgets.h"

#include <QPalette>
#include <QPushButton>

#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"

namespace qv::themed {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    setLabelColor(l, color);
    return l;
}

ElidedLabel* makeElidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new ElidedLabel(parent);
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    setLabelColor(l, color);
    l->setFullText(text);
    return l;
}

void setLabelColor(QLabel* label, const QColor& color) {
    // The shell's style sheet gives every label the text colour, which wins over a palette; a sheet of
    // the label's own wins over that.
    const QString sheet = QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
    QPalette pal = label->palette();
    // Both must match: a label may have inherited this very colour in its palette and still lack
    // the sheet that protects it from the shell's rule.
    if (pal.color(QPalette::WindowText) == color && label->styleSheet() == sheet) return;
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setStyleSheet(sheet);
}

void showOffStateClearly(QWidget* control) {
    // Starts from the control's present palette, so its other roles, such as the text colour, stay
    // as they were.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, QVChrome::muted);
    palette.setColor(QPalette::Base, QVChrome::elevated);
    control->setPalette(palette);
}

QVButton* makeChip(const QString& text, const QFont& font, const QMargins& padding, QWidget* parent) {
    auto* chip = new QVButton(text, parent);
    chip->setLabelFont(font);
    chip->setPadding(padding);
    chip->setCheckable(true);
    chip->setLook({QVChrome::text, QVChrome::elevated, Qt::transparent, -1});
    chip->setOnLook({Qt::black, withAlpha(QVChrome::accent, 0.92), Qt::transparent, -1});
    chip->setPressScale(0.96);
    return chip;
}

void setChipLit(QVButton* chip, bool lit) {
    if (chip->isChecked() == lit) return;
    // blockSignals() returns the earlier state, and restoring that rather than false keeps a block
    // the caller had already set.
    const bool blocked = chip->blockSignals(true);
    chip->setChecked(lit);
    chip->blockSignals(blocked);
}

void makeProminent(QPushButton* button, bool large) {
    const QColor accent = toQColor(QVColor::accent);
    // Replaces any sheet the button had. The border takes the ground's colour in the normal and
    // disabled states; on hover just the ground gets lighter, leaving an accent outline. `large`
    // raises the vertical padding from 4 to 8 px.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1;"
                                         " border-radius: 6px; padding: %3px 10px; font-weight: 600; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { background: %4; color: %5; border-color: %4; }")
                              .arg(accent.name(), accent.lighter(115).name(), QString::number(large ? 8 : 4),
                                   QVChrome::elevated.name(), toQColor(QVColor::muted).name()));
}

} // namespace qv::themed
