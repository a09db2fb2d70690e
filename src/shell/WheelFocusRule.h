#pragma once
// The mouse wheel's one rule for the whole program: a control that changes sound, routing, a device, a
// level or a show setting (a picker, a spin box, a slider) takes the wheel only while it has the keyboard
// focus, clicked or tabbed into. Otherwise the wheel goes on to what holds the control, so a pane scrolls
// past a picker instead of switching an output under a resting pointer. The wheel never gives such a
// control the focus either. install() puts one application-wide event filter in place, once per process.
// Painted controls of our own (faders, strip sliders) take no wheel at all, so it passes them by too.
//
// Threads: main thread.
class QWidget;

namespace qv {

class WheelFocusRule {
public:
    WheelFocusRule() = delete;

    /// Installs the filter on the application once; later calls do nothing.
    static void install();
    static bool isInstalled();
    /// The controls the rule holds back: combo boxes, spin boxes and sliders (scroll bars scroll).
    static bool governs(const QWidget* widget);
};

} // namespace qv
