#pragma once
// What a view may use of the store besides the state groups it is given: the command path, the sound as
// it plays, the store's clock and its prompter. AppStore implements it, so a view takes the groups it
// reads and this, and never sees the facade or the other groups.
#include <functional>

#include "store/core/EngineFwd.h"

namespace qv {

struct ShowCommand;
class LiveSound;
class StorePrompter;

class ViewServices {
public:
    /// Runs one operator command (store/command/ShowCommand.h).
    virtual void perform(const ShowCommand& command) = 0;
    /// A click on a control that runs `command`: while a MIDI learn waits, a control that a MIDI command
    /// runs is chosen as what the learn binds, and nothing runs; otherwise the same as perform().
    virtual void press(const ShowCommand& command) = 0;
    /// Meters, playheads, voices, devices and waveform peaks, read-only.
    virtual const LiveSound& live() const = 0;
    /// The store clock's monotonic seconds (presses and clicks are timed on it).
    virtual double uptime() const = 0;
    /// Runs `work` every `interval` seconds on the store's clock until the handle is dropped.
    virtual engine::WorkItemPtr every(double interval, std::function<void()> work) = 0;
    /// Runs `work` once, `delay` seconds from now on the store's clock, while the handle is held.
    virtual engine::WorkItemPtr after(double delay, std::function<void()> work) = 0;
    virtual StorePrompter& prompter() const = 0;

protected:
    ~ViewServices() = default;
};

} // namespace qv
