#pragma once
// The connected screens as the stage outputs address them: by index, 0 being the primary screen, the
// others in Qt's order. A stored index is valid only while it is below the number of screens. Tests give
// a list of their own.
//
// Threads: main thread.
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace qv {

class ScreenList {
public:
    struct Screen {
        QRect frame;     // the whole screen
        QRect available; // without panels and docks
        QString name;    // as the desktop names it (the display editor's screen titles)
    };

    virtual ~ScreenList() = default;
    /// The screens now, the primary first; empty with none connected.
    virtual std::vector<Screen> screens() const;

    /// The desktop's screens.
    static std::shared_ptr<ScreenList> system();
};

} // namespace qv
