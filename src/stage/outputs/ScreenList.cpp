/*
 * Reads the screens afresh on each call, in the order AppWindowPlacement gives, so an index taken
 * from this list means the same screen there.
 */
#include "stage/outputs/ScreenList.h"

#include <QScreen>

#include "shell/frame/AppWindowPlacement.h"

namespace qv {

std::vector<ScreenList::Screen> ScreenList::screens() const {
    std::vector<Screen> list;
    for (QScreen* s : AppWindowPlacement::orderedScreens())
        list.push_back({s->geometry(), s->availableGeometry(), s->name()});
    return list;
}

std::shared_ptr<ScreenList> ScreenList::system() {
    static const auto screens = std::make_shared<ScreenList>();
    return screens;
}

} // namespace qv
