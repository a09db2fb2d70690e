#pragma once
// The recorder window's small shared pieces: the section label, the format tile, a rounded panel that
// paints its own fill and outline, and the window's bordered buttons.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ThemedWidgets.h"

class QLabel;
class QPushButton;

namespace qv::recorderviews {

using themed::qs;

/// The design's "heavy" weight.
inline constexpr QFont::Weight kHeavy = QFont::ExtraBold;

/// The panels' titles ("CAPTURE SOURCE", "TAKES"): 9 heavy, tracked, muted.
QLabel* sectionLabel(const QString& text, QWidget* parent = nullptr);
/// A tile of a fixed property: a small tracked label above a monospaced value on the meter well.
QWidget* formatTile(const QString& label, const QString& value, QWidget* parent = nullptr);
/// A bordered push button in the shell's style; `small` is the compact size of rows and the gain reset.
QPushButton* borderedButton(const QString& text, bool small, QWidget* parent = nullptr);
/// A bordered button showing only a symbol.
QPushButton* symbolButton(const char* symbol, const QString& toolTip, QWidget* parent = nullptr);
/// The record/stop button: prominent, tinted red in every phase; named "recorder.record".
QPushButton* recordButton(QWidget* parent);
/// Shows the phase on a record button: "Stop" while recording, else "Record", with its symbol and tip.
void showRecordPhase(QPushButton* button, bool recording);

} // namespace qv::recorderviews
