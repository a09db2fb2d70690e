// The view preferences that only notify: workspace chrome, strip and hero heights, list columns, the saved
// layouts' list and the active one, the mode strip's customising state (the persisted ones are in
// view/ViewPrefsSettings.cpp).
#include "store/view/ViewPrefs.h"

namespace qv {

void ViewPrefs::setBoardChrome(WorkspaceChromeState chrome) {
    assign(boardChrome_, chrome, &ViewPrefs::boardChromeChanged);
}
void ViewPrefs::setStacksChrome(WorkspaceChromeState chrome) {
    assign(stacksChrome_, chrome, &ViewPrefs::stacksChromeChanged);
}
void ViewPrefs::setStackStripHeight(double height) {
    assign(stackStripHeight_, height, &ViewPrefs::stackStripHeightChanged);
}
void ViewPrefs::setBoardHeroHeight(double height) {
    assign(boardHeroHeight_, height, &ViewPrefs::boardHeroHeightChanged);
}
void ViewPrefs::setStackListColumns(StackListColumns columns) {
    assign(stackListColumns_, columns, &ViewPrefs::stackListColumnsChanged);
}
void ViewPrefs::setViewLayouts(std::vector<SavedViewLayout> layouts) {
    assign(viewLayouts_, std::move(layouts), &ViewPrefs::viewLayoutsChanged);
}
void ViewPrefs::setActiveViewLayoutID(std::optional<Uuid> id) {
    assign(activeViewLayoutID_, id, &ViewPrefs::activeViewLayoutIDChanged);
}
void ViewPrefs::setActiveFactoryKey(std::optional<std::string> key) {
    assign(activeFactoryKey_, std::move(key), &ViewPrefs::activeFactoryKeyChanged);
}
void ViewPrefs::setModeStripCustomizing(bool on) {
    assign(modeStripCustomizing_, on, &ViewPrefs::modeStripCustomizingChanged);
}

} // namespace qv
