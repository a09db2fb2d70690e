#include "audio_setup/settings/BusNameField.h"

#include <QSignalBlocker>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv::patch {

BusNameField::BusNameField(const QString& name, Commit commit, QWidget* parent)
    : QLineEdit(name, parent), commit_(std::move(commit)) {
    setPlaceholderText(QStringLiteral("Name"));
    setFont(QVFonts::system(14, QFont::DemiBold));
    setFrame(false);
    setMaximumWidth(180);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; padding: 0; }")
                      .arg(toQColor(QVColor::text).name()));
    // Return, or leaving an edited field; a Return followed by a click elsewhere commits once.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (commit_) commit_(text());
    });
}

void BusNameField::setName(const QString& name) {
    if (hasFocus() || text() == name) return;
    const QSignalBlocker quiet(this);
    setText(name);
    setCursorPosition(0);
}

} // namespace qv::patch
