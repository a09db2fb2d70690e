/*
 * Builds the labels, tiles and buttons the recorder's panels share, so their fonts, paddings and
 * tints are set in one place. Each builder returns a new widget that belongs to the given parent;
 * without one, the caller must place it in a layout or adopt it. recordButton() sets only the
 * lasting look, so showRecordPhase() has to follow it to supply text, symbol and tip.
 */
#include "recorder/views/RecorderViewKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"

namespace qv::recorderviews {

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    QLabel* l =
        themed::makeLabel(text, QVFonts::tracked(QVFonts::system(9, kHeavy), 1.05), tone(QVColor::muted), parent);
    // Shown verbatim, never as a rich-text or translated string.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QWidget* formatTile(const QString& label, const QString& value, QWidget* parent) {
    auto* tile = new RoundedPanel(tone(QVColor::meterWell, 0.55), QColor(Qt::transparent), 5, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 7, 10, 7);
    column->setSpacing(3);
    column->addWidget(
        themed::makeLabel(label, QVFonts::tracked(QVFonts::system(8, kHeavy), 0.8), tone(QVColor::muted), tile));
    column->addWidget(themed::makeLabel(value, QVFonts::mono(11, QFont::DemiBold), tone(QVColor::text), tile));
    // Tiles side by side share the width of their row and keep the height their two lines ask for.
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tile;
}

QPushButton* borderedButton(const QString& text, bool small, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Push buttons in a QDialog are auto-default, so Return could press one that was merely
    // focused last. Turning this off leaves the key to the window.
    b->setAutoDefault(false);
    b->setFont(QVFonts::system(small ? 11 : 12, QFont::Medium));
    if (small) b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 9px; }"));
    return b;
}

QPushButton* symbolButton(const char* symbol, const QString& toolTip, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setAutoDefault(false);
    b->setIcon(ShellIcons::icon(symbol, tone(QVColor::text), 14));
    b->setIconSize(QSize(14, 14));
    b->setToolTip(toolTip);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 7px; }"));
    return b;
}

QPushButton* recordButton(QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName("recorder.record");
    b->setAutoDefault(false);
    // A floor under the width, as the text changes between "Record" and the shorter "Stop".
    b->setMinimumWidth(82);
    b->setFont(QVFonts::system(12, QFont::Bold));
    b->setIconSize(QSize(14, 14));
    const QColor tint = tone(QVColor::btnStop);
    // The two translucent colours are written as HexArgb because plain name() drops the alpha,
    // which would leave a disabled button as solid as an enabled one.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; "
                                    "border-radius: 6px; padding: 5px 12px; }"
                                    "QPushButton:hover { background: %2; }"
                                    "QPushButton:pressed { background: %3; }"
                                    "QPushButton:disabled { background: %4; color: %5; border-color: %4; }")
                         .arg(tint.name(), tint.lighter(112).name(), tint.darker(120).name(),
                              withAlpha(tint, 0.35).name(QColor::HexArgb),
                              withAlpha(Qt::white, 0.5).name(QColor::HexArgb)));
    return b;
}

void showRecordPhase(QPushButton* button, bool recording) {
    button->setText(recording ? QStringLiteral("Stop") : QStringLiteral("Record"));
    button->setIcon(ShellIcons::icon(recording ? "stop.fill" : "record.circle.fill", Qt::white, 14));
    button->setToolTip(recording ? QStringLiteral("Stop and finalize recording") : QStringLiteral("Record selected source"));
}

} // namespace qv::recorderviews
