#pragma once
// The right rail's content: the selected pad's state, title and subtitle (renamed in place), its own
// waveform with its marks, live volume and pan, a summary where the pad's key can be set, a colour choice
// from the theme's swatches, and the Cue Editor, Fire and Clear actions; a hint while no pad is selected.
// The pad is looked up afresh in the store on every refresh.
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardWidgets.h"
#include "model/SoundButton.h"
#include "model/WaveformPeaks.h"
#include "platform/core/Uuid.h"
#include "shell/theme/QVMotion.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace qv {

class HotkeyField;
class MediaOps;
class Playback;
class QVButton;
class RealWaveformView;
class ShellState;
class ShowDocument;
class ShowEditing;
class ViewPrefs;
class ViewServices;

class RightInspector : public QWidget {
    Q_OBJECT
public:
    RightInspector(const Playback& playback, const ShowDocument& document, ShowEditing& editing, MediaOps& media,
                   ShellState& shell, const ViewPrefs& view, ViewServices& services, QWidget* parent = nullptr);

    /// The selected pad as the store holds it, or nothing (no selection, or an id no pad has).
    std::optional<SoundButton> selectedPad() const;
    bool showsHint() const;
    bool renameOpen() const;

    QLabel* statusWord() const { return statusWord_; }
    QVButton* renameButton() const { return rename_; }
    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* subtitleField() const { return subtitleField_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    RealWaveformView* waveform() const { return wave_; }
    QSlider* volumeSlider() const { return volume_; }
    QSlider* panSlider() const { return pan_; }
    QLabel* volumeReadout() const { return volumeText_; }
    QLabel* panReadout() const { return panText_; }
    /// The summary value of a row by its label ("Length", "Mark In" …); empty when the row is absent.
    QString summaryValue(const QString& label) const;
    /// The pad's key in the summary: click it and press a key to set it, Delete or Backspace to clear it.
    HotkeyField* hotkeyField() const { return hotkey_; }
    /// The colour choice named `name` ("Default", "Red" …), or nullptr.
    QToolButton* colorButton(const QString& name) const;
    QVButton* cueEditorButton() const { return cueEditor_; }
    QVButton* fireButton() const { return fire_; }
    QPushButton* clearButton() const { return clear_; }

    /// Writes the pad's volume (0…2; not a number gives 0) without a history step and applies it to the
    /// pad's sounding voices at once.
    void setSelectedCueVolume(const SoundButton& pad, double value);
    /// The same for pan (-1…1; not a number gives the centre).
    void setSelectedCuePan(const SoundButton& pad, double value);

    /// Slider positions per unit of volume and pan.
    static constexpr int kSliderScale = 1000;

private:
    void refresh();
    void refreshFading(const MotionCurve& curve);
    void refreshWaveform(const SoundButton& pad);
    void refreshProgress();
    void writeNames(bool titleEdited, const QString& text);
    void bindHotkey(std::optional<std::string> key);
    void refreshColors(const SoundButton& pad);
    QWidget* buildColumn();

    const Playback& playback_;
    const ShowDocument& document_;
    ShowEditing& editing_;
    MediaOps& media_;
    ShellState& shell_;
    const ViewPrefs& view_;
    ViewServices& services_;
    std::optional<Uuid> shownId_;
    bool renamingPad_ = false;
    std::optional<Uuid> renameFocusId_;
    std::string peaksPath_;
    board::WaveInputs waveShown_;

    QStackedWidget* pages_ = nullptr;
    QWidget* dot_ = nullptr;
    QLabel* statusWord_ = nullptr;
    QVButton* rename_ = nullptr;
    QWidget* renameFields_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLineEdit* subtitleField_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    RealWaveformView* wave_ = nullptr;
    QSlider* volume_ = nullptr;
    QSlider* pan_ = nullptr;
    QLabel* volumeText_ = nullptr;
    QLabel* panText_ = nullptr;
    QWidget* summary_ = nullptr;
    QLabel* rows_[7][2] = {}; // the key's value is shown by hotkey_ instead
    HotkeyField* hotkey_ = nullptr;
    std::optional<Uuid> bindingId_; // the pad a key is being chosen for
    QWidget* colors_ = nullptr;
    std::vector<QToolButton*> colorButtons_; // Default first, then the theme's swatches
    std::vector<std::optional<std::uint32_t>> colorValues_;
    std::string colorsThemeId_;
    QVButton* cueEditor_ = nullptr;
    QVButton* fire_ = nullptr;
    QPushButton* clear_ = nullptr;
};

} // namespace qv
