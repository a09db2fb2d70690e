#pragma once
// The Cue Editor's EQ tab: the "EQ enabled" and "RTA" switches, six one-click curves, fifteen band
// faders with the analyser's bars behind them, and "Full EQ…", which opens the EQ studio over the sheet on
// the same working copy. The tab edits the sheet's working copy and reports each change through its
// hooks; it writes nothing into the show. The sheet places it in its "Equalizer · 15-band" group box.
//
// Analyser: built when the sheet opens, the tab switches the analyser to the stored default; "Full EQ…"
// does the same before the studio opens; sheetClosing() switches it off unless the default keeps it on.
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string_view>

#include "editors/eq/EQControls.h"
#include "editors/eq/EQStudioView.h"
#include "model/SoundButton.h"

class QAbstractButton;
class QPushButton;

namespace qv {

class EQBandArea;

class QVButton;

class EQTab : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        /// The working copy after each change of the tab or of its studio.
        std::function<void(const SoundButton&)> onChange;
        /// After each audible edit: the sheet hands the copy's effects to the pad's sounding voices.
        std::function<void(const SoundButton&)> onLivePush;
        /// The studio closed with this copy: the sheet writes the pad into the show with an undo step
        /// (with side A's imaging while its A/B is on B).
        std::function<void(const SoundButton&)> onStudioClose;
    };

    /// Brings the copy's band list to 15 bands and the analyser to the stored default.
    EQTab(const SoundButton& workingCopy, EQEditorStore store, Hooks hooks,
          QWidget* parent = nullptr);

    /// The sheet's working copy as it changed elsewhere; shown without reporting back.
    void setButton(const SoundButton& button);
    const SoundButton& button() const { return button_; }
    bool rtaOn() const { return rtaOn_; }

    /// A preset press: the curve, or "Flat" with the EQ off; then the live push.
    void applyPreset(std::string_view name);
    /// "Full EQ…": the studio opens over the tab's window, the analyser in its stored default state.
    void openFullEQ();
    /// The studio while it is up.
    EQStudioView* studio() const { return studio_; }
    /// The sheet closes: the analyser stops unless the stored default keeps it running.
    void sheetClosing();

    // The controls, for the sheet's tests.
    QAbstractButton& eqSwitch() const { return *eqSwitch_; }
    QAbstractButton& rtaSwitch() const { return *rtaSwitch_; }
    QPushButton& fullEQButton() const { return *fullEQ_; }
    QVButton* presetButton(std::string_view name) const;
    EQBandArea& bandArea() const { return *area_; }

private:
    void normalize();
    void setRtaOn(bool on);
    void changed();
    void refresh();

    SoundButton button_;
    bool rtaOn_ = false;
    EQEditorStore store_;
    Hooks hooks_;

    QAbstractButton* eqSwitch_ = nullptr;
    QAbstractButton* rtaSwitch_ = nullptr;
    QPushButton* fullEQ_ = nullptr;
    std::vector<std::pair<std::string_view, QVButton*>> presets_;
    EQBandArea* area_ = nullptr;
    QPointer<EQStudioView> studio_;
};

} // namespace qv
