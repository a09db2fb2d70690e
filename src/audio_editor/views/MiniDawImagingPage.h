#pragma once
// The channel strip's imaging page for one channel: channel mode, pan with its centre button, width,
// delay between the sides, and gain, mute and phase per side. Sliders are heard live through the preview
// and written once on release; pan is written on every step; the mode and the toggles are written a turn
// after the click. The channel's DC removal and filters are never shown or changed here.
#include <QWidget>

class QLabel;
class QPushButton;

namespace qv {
struct MiniDawImaging;
}

namespace qv::audioeditor {

class EditorGrabSlider;
class InstantBool;
class InstantMode;
class LiveParamSlider;
class MiniDawEditorState;

class MiniDawImagingPage : public QWidget {
    Q_OBJECT
public:
    /// The page of channel `trackIndex` (an index inside the session's tracks).
    MiniDawImagingPage(MiniDawEditorState& state, int trackIndex, QWidget* parent = nullptr);

    /// "C" near the centre, else "L25" or "R50".
    static QString panLabel(double pan);

    int trackIndex() const { return trackIndex_; }
    InstantMode* modeControl() const { return mode_; }
    EditorGrabSlider* panSlider() const { return pan_; }
    QLabel* panReadout() const { return panReadout_; }
    QPushButton* centreButton() const { return centre_; }
    LiveParamSlider* widthSlider() const { return width_; }
    LiveParamSlider* delaySlider() const { return delay_; }
    LiveParamSlider* gainSlider(bool right) const { return right ? gainR_ : gainL_; }
    InstantBool* muteToggle(bool right) const { return right ? muteR_ : muteL_; }
    InstantBool* phaseToggle(bool right) const { return right ? phaseR_ : phaseL_; }

private:
    using Setter = void (*)(MiniDawImaging&, double);

    bool valid() const;
    /// Shows the session's values of the channel.
    void follow();
    LiveParamSlider* slider(const QString& title, double value, double lo, double hi, const char* format, Setter set);
    InstantBool* toggle(const QString& title, bool value, void (*set)(MiniDawImaging&, bool));
    void setPan(double pan);

    MiniDawEditorState& state_;
    int trackIndex_;
    InstantMode* mode_ = nullptr;
    EditorGrabSlider* pan_ = nullptr;
    QLabel* panReadout_ = nullptr;
    QPushButton* centre_ = nullptr;
    LiveParamSlider* width_ = nullptr;
    LiveParamSlider* delay_ = nullptr;
    LiveParamSlider* gainL_ = nullptr;
    LiveParamSlider* gainR_ = nullptr;
    InstantBool* muteL_ = nullptr;
    InstantBool* muteR_ = nullptr;
    InstantBool* phaseL_ = nullptr;
    InstantBool* phaseR_ = nullptr;
};

} // namespace qv::audioeditor
