#pragma once
// The EQ studio: a window-modal sheet over the Cue Editor with tall faders for the pad's fifteen EQ bands,
// the analyser's bars behind them and eight one-click curves. It edits a working copy of one pad that its
// opener hands in and reports every change back through the hooks; it writes nothing into the show. The
// opener parents it to the topmost modal window and calls open().
//
// Closing ("Done", Escape, the window's close button) reports the edited copy through onClose once; the
// opener hides its "Full EQ" state and writes the pad it chooses (while its imaging A/B is on B, the copy
// with side A's imaging, never the flat B side). Before that, the analyser is switched off unless the
// stored default has it on.
#include <QDialog>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/eq/EQControls.h"
#include "model/SoundButton.h"

class QAbstractButton;

namespace qv {

class CueEQRTABars;
class EQBandArea;
class EQBandColumn;
class QVButton;

class EQStudioView : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        /// The working copy after each change (the opener's tab follows it at once).
        std::function<void(const SoundButton&)> onChange;
        /// After each audible edit: the opener hands the copy's effects to the pad's sounding voices.
        std::function<void(const SoundButton&)> onLivePush;
        /// The analyser switch moved (the opener's "RTA" switch shows the same).
        std::function<void(bool)> onRtaChange;
        /// The studio closed with this copy; the opener writes the pad.
        std::function<void(const SoundButton&)> onClose;
    };
    struct Bands {
        std::vector<std::string> freqs;
        /// Columns shown, at most the 15 bands a pad's list is brought to.
        std::size_t count = 15;
    };
    static constexpr QSize kMinimumSize{980, 420};
    static constexpr QSize kSize{1100, 460};

    /// Brings the copy's band list to 15 bands and sets the engine's analyser to `rtaOn` (the opener has
    /// just set both from the stored default).
    EQStudioView(const SoundButton& workingCopy, bool rtaOn, EQEditorStore store, Hooks hooks,
                 QWidget* parent = nullptr);
    EQStudioView(const SoundButton& workingCopy, bool rtaOn, EQEditorStore store, Hooks hooks,
                 Bands bands, QWidget* parent = nullptr);

    const SoundButton& button() const { return button_; }
    bool rtaOn() const { return rtaOn_; }

    /// A preset press: the curve replaces the gains, "Flat" also switches the EQ off; always pushes live.
    void applyNamed(std::string_view name);

    // The controls, for the opener's tests.
    EQBandColumn& column(std::size_t i) const;
    std::size_t columnCount() const;
    QAbstractButton& eqSwitch() const { return *eqSwitch_; }
    QAbstractButton& rtaSwitch() const { return *rtaSwitch_; }
    QVButton& doneButton() const { return *done_; }
    QVButton* presetButton(std::string_view name) const;
    CueEQRTABars& analyserBars() const;

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildHeader();
    QWidget* buildPresets();
    QWidget* buildBandArea();
    void writeBand(std::size_t i, double db);
    void setEQEnabled(bool on);
    void setRtaOn(bool on);
    void changed();
    void refresh();

    SoundButton button_;
    bool rtaOn_ = false;
    EQEditorStore store_;
    Hooks hooks_;
    Bands bands_;
    bool closed_ = false;

    QAbstractButton* eqSwitch_ = nullptr;
    QAbstractButton* rtaSwitch_ = nullptr;
    QVButton* done_ = nullptr;
    std::vector<std::pair<std::string_view, QVButton*>> presets_;
    EQBandArea* area_ = nullptr;
};

} // namespace qv
