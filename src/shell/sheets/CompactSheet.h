#pragma once
// A window beside the board that can fold into a strip. Where the screen has no room beside the main
// window, the sheets open it as the strip over the right end of the main window's top bar, so that the
// board, the stage hero and the dock stay in sight and usable; its own control asks for the whole window
// again. Main thread.
#include <QSize>

#include <functional>

namespace qv {

class CompactSheet {
public:
    /// The strip (true) or the whole window (false); the content sizes itself for it.
    virtual void setCompact(bool compact) = 0;
    virtual bool isCompact() const = 0;
    /// The strip's height, and the least width it shows its controls in.
    virtual QSize compactMinimum() const = 0;
    /// Called when the operator asks for the other form from inside the content (its "Full Window").
    virtual void setOnFormAsked(std::function<void(bool compact)> asked) = 0;

protected:
    ~CompactSheet() = default;
};

} // namespace qv
