#pragma once
// The drag gesture of the editors' sliders and faders, whatever they look like: a left press takes the
// control (and ends the typing in a field, so later keys do not go into it), moves follow while it is
// held, and the release keeps the released value shown until the owner's echo of it comes back.
#include <functional>

class QMouseEvent;

namespace qv {

class GrabGesture {
public:
    /// A press of the left button starts the gesture: `grabbed` runs first (the control notes where it
    /// began); false for any other button.
    bool begin(const QMouseEvent& e, const std::function<void()>& grabbed = {});
    /// Whether `e` ends the gesture under way (the left button let go during a drag).
    bool ends(const QMouseEvent& e) const;
    /// The drag is over; the released value is held until the owner's echo ends the hold.
    void finish() {
        dragging_ = false;
        holding_ = true;
    }
    void endHold() { holding_ = false; }

    bool dragging() const { return dragging_; }
    bool holding() const { return holding_; }

private:
    bool dragging_ = false;
    bool holding_ = false;
};

} // namespace qv
