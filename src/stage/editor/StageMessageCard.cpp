#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/SurfacePushController.h"

namespace qv {

// Nothing here touches the show: the message and its flashes are the stage's live state, and each change
// asks the pushed windows to redraw at once.
QWidget* makeStageMessageCard(DsmEditorContext& context, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("stageMessageCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    column->addWidget(sectionTitle(QStringLiteral("STAGE MESSAGE"), card));

    DsmHostState& host = context.host;
    DsmEditorState& state = context.state;
    SurfacePushController& outputs = context.outputs;

    auto* field = new QLineEdit(card);
    field->setObjectName(QStringLiteral("messageDraftField"));
    field->setPlaceholderText(QStringLiteral("Wrap, hold, stretch\u2026"));
    field->setFont(QVFonts::system(13));
    field->setText(state.messageDraft);
    // Return only ends the typing: sending is the operator's separate decision.
    QObject::connect(field, &QLineEdit::textEdited, card, [&state](const QString& text) {
        state.messageDraft = text;
        state.publish();
    });
    // The draft is the field's own text, so this only lands when the editor reseeds or clears it.
    QObject::connect(&state, &DsmEditorState::changed, field, [field, &state] {
        if (field->text() != state.messageDraft) field->setText(state.messageDraft);
    });
    column->addWidget(field);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* send = editorButton(QStringLiteral("Send"), true, card);
    send->setObjectName(QStringLiteral("sendMessageButton"));
    QObject::connect(send, &QAbstractButton::clicked, card, [&host, &state, &outputs] {
        // Exactly as typed: blanks are a message too, and an empty draft takes the message down.
        host.setStageMessage(state.messageDraft);
        outputs.refreshSurfaces();
    });
    row->addWidget(send);

    auto* clear = editorButton(QStringLiteral("Clear"), false, card);
    clear->setObjectName(QStringLiteral("clearMessageButton"));
    QObject::connect(clear, &QAbstractButton::clicked, card, [&host, &state, &outputs] {
        state.messageDraft.clear();
        state.publish();
        host.setStageMessage(QString());
        host.setMessageFlash(false);
        host.setMessageFlashRed(false);
        outputs.refreshSurfaces();
    });
    row->addWidget(clear);

    auto* flash = flashPill(QStringLiteral("Flash"), host.messageFlash(), [&host, &outputs] {
        toggleStageFlag(host, outputs, &DsmHostState::messageFlash, &DsmHostState::setMessageFlash);
    }, card);
    flash->setObjectName(QStringLiteral("flashPill"));
    row->addWidget(flash);

    auto* flashRed = flashPill(QStringLiteral("Flash Red"), host.messageFlashRed(), [&host, &outputs] {
        toggleStageFlag(host, outputs, &DsmHostState::messageFlashRed, &DsmHostState::setMessageFlashRed);
    }, card);
    flashRed->setObjectName(QStringLiteral("flashRedPill"));
    row->addWidget(flashRed);
    row->addStretch(1);
    column->addLayout(row);

    // The pills show the host's flags, whoever changed them ("Clear" included).
    QObject::connect(&host, &DsmHostState::messageFlashChanged, flash,
                     [flash, &host] { showFlashPillOn(flash, host.messageFlash()); });
    QObject::connect(&host, &DsmHostState::messageFlashRedChanged, flashRed,
                     [flashRed, &host] { showFlashPillOn(flashRed, host.messageFlashRed()); });

    auto* note = ShellStyle::label(
        QStringLiteral("The message sits over notes and video. Clearing it does not change cue notes."),
        QVFonts::system(11), toQColor(QVColor::muted), card);
    note->setObjectName(QStringLiteral("stageMessageNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    return card;
}

} // namespace qv
