#pragma once
// The two blocks the manual draws as diagrams: the page-badge cards under a mock page row, and a titled
// chain of numbered steps. Pure functions of their inputs; nothing reacts to input.
#include <QList>
#include <QString>

#include "help/HelpModel.h"

class QWidget;

namespace qv::help {

/// "AT A GLANCE", the mock page row, then the cards side by side in equal widths (accents from
/// `accentHex`, its top byte ignored).
QWidget* badgeInfographicView(const QList<HelpBadgeCard>& cards, QWidget* parent = nullptr);
/// The title in capitals over a panel of numbered discs joined by connectors, one row per step.
QWidget* flowInfographicView(const QString& title, const QList<HelpFlowStep>& steps, QWidget* parent = nullptr);

} // namespace qv::help
