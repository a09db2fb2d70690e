#pragma once
// The small controls the EQ tab and the EQ studio both show: the header switches and the preset buttons.
#include <QMargins>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QWidget;

namespace qv {

struct CueEffects;
class EQBandArea;
class LiveSound;
class Playback;
class QVButton;
class ViewPrefs;

/// What the EQ editors use of the store: the stored analyser default, the analyser switch and the
/// spectrum. An opener builds it from its own groups ({store.view, store.playback, store.live()}).
struct EQEditorStore {
    const ViewPrefs& view;
    Playback& playback;
    const LiveSound& live;
};

/// What both editors show of the working copy: the "EQ" and "RTA" switches and the band area.
struct EQShownState {
    QAbstractButton* eqSwitch = nullptr;
    QAbstractButton* rtaSwitch = nullptr;
    EQBandArea* area = nullptr;

    /// Sets every control from the copy without firing the switches' handlers.
    void show(const CueEffects& fx, bool rtaOn) const;
};

/// A labelled on/off switch: `text` in `fontPt`, then the sheet's own switch, both added to `row`. The
/// switch's `clicked(bool)` is the operator's flip.
QAbstractButton* eqSwitch(const QString& text, const QString& name, double fontPt, QBoxLayout* row, QWidget* parent);
/// A one-click curve: semibold text on the mode-button background, 5-point corners.
QVButton* eqPresetButton(const QString& name, double fontPt, const QMargins& padding, QWidget* parent);

} // namespace qv
