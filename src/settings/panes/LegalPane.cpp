/*
 * Builds the read-only page of legal texts: a note on top, then a column of cards filled from the
 * legal text functions. Two helpers do the shared work, one making a muted, selectable plain-text
 * label and the other putting such a label in a height-limited scroll area. The constructor does
 * everything once; no signals are connected and nothing is refreshed later.
 */
#include "settings/panes/LegalPane.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "model/BoardTheme.h"
#include "settings/panes/LegalTexts.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"

namespace qv {

namespace {

// With wraps set, the label fits whatever width it is given; without it, lines break only at the
// newlines in the text.
QLabel* legalText(const QString& text, bool wraps) {
    auto* label = new QLabel(text);
    // Plain text keeps the newlines of the texts as line breaks and stops Qt from guessing that a
    // text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(QVFonts::system(11));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::muted).name()));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wraps);
    if (wraps) {
        // Wrapped text takes the card's width, not the width its first line would like.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // An ignored size hint sets no lower bound, so this keeps the label from collapsing to
        // nothing.
        label->setMinimumWidth(40);
    }
    return label;
}

/// A text that scrolls inside its card between the given heights.
QScrollArea* scrollingText(const QString& text, const QString& name, LegalPane::ScrollLimits limits) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    // The label follows the viewport's width, which is what makes it wrap; its height may still
    // exceed the viewport and scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width constant, so the text does not rewrap
    // when it starts to overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setMinimumHeight(limits.minHeight);
    scroll->setMaximumHeight(limits.maxHeight);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scroll->viewport()->setAutoFillBackground(false);
    QLabel* label = legalText(text, true);
    label->setContentsMargins(0, 0, 8, 0); // clear of the scroll bar
    scroll->setWidget(label);
    // QScrollArea::setWidget turns the label's background filling on, so this has to come after
    // it.
    label->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return scroll;
}

QVBoxLayout* fullWidth(QWidget* widget) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(widget);
    return box;
}

} // namespace

LegalPane::LegalPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legalPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(SettingsColumn::kSpacing);
    // The note stands outside the cards and is not selectable.
    auto* note = new QLabel(legal::effectiveNote());
    note->setObjectName(QStringLiteral("legalNote"));
    note->setFont(QVFonts::system(11));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::muted).name()));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* column = new SettingsColumn(this);
    layout->addWidget(column);
    // The limits bound the scroll area, not the text: the terms take 160 to 220 pixels of height
    // and scroll beyond that.
    const auto scrollingCard = [column](const char* title, const QString& text, const char* name, ScrollLimits limits) {
        auto* card = column->add(new SettingsCard(title));
        card->addLayout(fullWidth(scrollingText(text, name, limits)));
    };
    scrollingCard("Terms of Use", legal::termsOfUse(), "termsText", kTermsLimits);
    scrollingCard("Privacy Policy", legal::privacyPolicy(), "privacyText", kPrivacyLimits);
    scrollingCard("Live-event disclaimer", legal::liveEventDisclaimer(), "disclaimerText", kDisclaimerLimits);
    scrollingCard("Stock audio & third parties", legal::stockAudioAndThirdParties(), "thirdPartyText",
                  kThirdPartyLimits);

    // This text gets no scroll area, so the card shows it at full height.
    auto* recording = column->add(new SettingsCard("Audio recording & captured media"));
    QLabel* recordingText = legalText(legal::audioRecording(), true);
    recordingText->setObjectName(QStringLiteral("recordingText"));
    recording->addLayout(fullWidth(recordingText));

    auto* contact = column->add(new SettingsCard("Contact"));
    // At its natural width: the card's stack holds it leading-aligned.
    QLabel* contactText = contact->add(legalText(legal::contact(), false));
    contactText->setObjectName(QStringLiteral("contactText"));
}

} // namespace qv
