#include "shell/theme/ThemedWidgets.h"

#include <QPalette>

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

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    if (pal.color(QPalette::WindowText) == color) return;
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

void showOffStateClearly(QWidget* control) {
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
    const bool blocked = chip->blockSignals(true);
    chip->setChecked(lit);
    chip->blockSignals(blocked);
}

} // namespace qv::themed
