/*
 * Fills a single card once, in the constructor: every text goes through one helper that sets its
 * font, colour and top gap, so no signal is connected and nothing is refreshed later. The version
 * line takes its number from installedVersion, which prefers what the running application reports
 * to the version compiled in.
 */
#include "settings/panes/AboutPane.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "model/BoardTheme.h"
#include "settings/panes/LegalTexts.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"

#ifndef QV_VERSION
#error "QV_VERSION is set by the build"
#endif

namespace qv {

namespace {

/// A text of the card with `above` extra pixels over it (beyond the card's own spacing).
QLabel* aboutText(SettingsCard* card, const QString& text, const QFont& font, const QColor& color, int above,
                  const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    label->setContentsMargins(0, above, 0, 0);
    // With an ignored width the text's own size hint cannot widen the card: the label accepts the
    // width it is given and wraps to it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* box = new QVBoxLayout;
    // The wrapping layout adds no margins, so `above` stays the only extra space.
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(label);
    card->addLayout(box);
    return label;
}

} // namespace

QString AboutPane::installedVersion() {
    // An application that has set no version reports an empty string here; QV_VERSION then stands
    // in for it.
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(QV_VERSION) : version;
}

AboutPane::AboutPane(QWidget* parent) : QWidget(parent) {
    auto* column = settingsColumn(this, QStringLiteral("aboutPane"));
    auto* card = column->add(new SettingsCard(legal::kProduct));
    const QColor muted = toQColor(QVColor::muted);
    aboutText(
        card,
        tr("Linux live soundboard for sports, venues, and events. Pad board, GO stacks, media library, Cue Editor, "
           "MIDI, clocks, and dual-device routing."),
        QVFonts::system(12), muted, 0, "aboutPurpose");
    aboutText(card,
              tr("Core job: fire, stack, stop, and organize cues with zero hangups. MIDI and library are power tools — "
                 "they must never make the board late."),
              QVFonts::system(12), muted, 4, "aboutCoreJob");
    aboutText(card, tr("Created by the Quorvales developers · published by %1").arg(legal::kPublisher),
              QVFonts::system(12, QFont::DemiBold), QVChrome::text, 10, "aboutCredit");
    aboutText(card, tr("Version %1 Beta · Public beta · Settings → Legal for Terms & Privacy").arg(installedVersion()),
              QVFonts::system(11), muted, 6, "aboutVersion");
    aboutText(card, tr("%1 · %2").arg(legal::kSupportEmail, legal::kWebSite), QVFonts::system(11), muted, 4,
              "aboutContact");
}

} // namespace qv
