#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "stage/editor/DsmEditorCards.h"

namespace qv {

// Placeholder until the card is built: its title only.
QWidget* makeTypeCard(DsmEditorContext&, QWidget* parent) {
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionTitle(QStringLiteral("TYPE"), card));
    return card;
}

} // namespace qv
