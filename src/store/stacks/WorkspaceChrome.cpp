// The end of a rail, splitter or strip-height drag: the engine publishes again and the chrome of the
// workspace in front is saved.
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/AppStore.h"

namespace qv {

void AppStore::endLayoutDrag() {
    setLayoutDragging(false);
    SettingsStore& s = SettingsStore::standard();
    using K = UIPrefs::Key;
    const bool stacks = workspaceMode_ == WorkspaceMode::stacks;
    const WorkspaceChromeState& c = stacks ? stacksChrome_ : boardChrome_;
    s.setBool(stacks ? K::stacksLeftOpen : K::boardLeftOpen, c.leftOpen);
    s.setBool(stacks ? K::stacksRightOpen : K::boardRightOpen, c.rightOpen);
    s.setBool(stacks ? K::stacksStageFocus : K::boardStageFocus, c.stageFocus);
    s.setDouble(stacks ? K::stacksLeftWidth : K::boardLeftWidth, c.leftWidth);
    s.setDouble(stacks ? K::stacksRightWidth : K::boardRightWidth, c.rightWidth);
    if (stacks)
        s.setDouble("qv.ui.stacks.stripH", stackStripHeight_);
    else
        s.setDouble("qv.ui.board.heroH", boardHeroHeight_);
}

} // namespace qv
