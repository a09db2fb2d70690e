#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "stage/editor/DsmEditorCards.h"

namespace qv {

// Placeholder until the card is built: its title only.
QWidget* makeStageMessageCard(DsmEditorContext&, QWidget* parent) {
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionTitle(QStringLiteral("STAGE MESSAGE"), card));
    return card;
}

} // namespace qv
