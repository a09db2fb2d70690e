#pragma once
// CommandPath: where a group hands an operator command it decided on (a key, a MIDI command, a stack's
// GO from a step) so that it runs the way every other route's does (AppStore::perform, performInput).
namespace qv {

struct ShowCommand;
enum class InputRoute;
enum class ShowInput;

class CommandPath {
public:
    virtual void perform(const ShowCommand& command) = 0;
    /// False when the input does nothing in the workspace in front.
    virtual bool performInput(InputRoute route, ShowInput input) = 0;
    virtual void performInput(InputRoute route, const ShowCommand& command) = 0;

protected:
    ~CommandPath() = default;
};

} // namespace qv
