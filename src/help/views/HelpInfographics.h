#pragma once
// The two blocks the manual draws as diagrams: the page-badge cards under a mock page row, and a titled
// chain of numbered steps. Pure functions of their inputs; nothing reacts to input.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class QWidget;

namespace qv::help {

struct BadgeCardText {
    QString badge;
    QString title;
    std::uint32_t accentHex = 0; // 0xRRGGBB; the top byte is ignored
    QStringList lines;
};

using FlowStep = std::pair<QString, QString>; // label, detail

QWidget* badgeInfographicView(const std::vector<BadgeCardText>& cards, QWidget* parent = nullptr);
QWidget* flowInfographicView(const QString& title, const std::vector<FlowStep>& steps, QWidget* parent = nullptr);

} // namespace qv::help
