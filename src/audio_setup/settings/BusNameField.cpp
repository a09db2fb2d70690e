#include "audio_setup/settings/BusNameField.h"

#include <QSignalBlocker>

#include <algorithm>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv::patch {

BusNameField::BusNameField(const QString& name, Commit commit, QWidget* parent)
    : QLineEdit(name, parent), commit_(std::move(commit)) {
    setPlaceholderText(QStringLiteral("Name"));
    setFont(QVFonts::system(14, QFont::DemiBold));
    setFrame(false);
    fitToText();
    connect(this, &QLineEdit::textChanged, this, [this] { fitToText(); });
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; padding: 0; }")
                      .arg(toQColor(QVColor::text).name()));
    // Return, or leaving an edited field; a Return followed by a click elsewhere commits once.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (commit_) commit_(text());
    });
}

void BusNameField::fitToText() {
    // As wide as the name (or the placeholder), so the role caption follows it; 180 px at most.
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const int width = fontMetrics().horizontalAdvance(shown) + 2 * fontMetrics().averageCharWidth();
    setFixedWidth(std::min(kMaxWidth, std::max(width, 48)));
}

void BusNameField::setName(const QString& name, bool evenWhileTyping) {
    if ((hasFocus() && !evenWhileTyping) || text() == name) return;
    {
        const QSignalBlocker quiet(this);
        setText(name);
        setCursorPosition(0);
    }
    fitToText();
}

} // namespace qv::patch
