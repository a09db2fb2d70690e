#pragma once
// A window beside the main one (the stage outputs; later the audio editor, the recorder, the settings
// hub) as the shell holds it: each subsystem's interface derives from this one, and the menus find it by
// that type among ShellParts::windows.
namespace qv {

class ShellWindow {
public:
    virtual ~ShellWindow() = default;
};

} // namespace qv
