#pragma once
// RemoteHandler: the store's side of the LAN interface and the Bluetooth companion. The hosts turn each
// request or write into a RemoteCommand (platform/remote/RemoteCommand.h) and hand it to handle(), which
// acts through the store's ordinary operations and answers with a status and a JSON body. It is given the
// few faces of the store it uses (Faces), never the store: everything that fires, GOes, stops, fades,
// pauses or moves the standby is one input through the command path (CommandPath::performInput); the
// listings and selections read and call the groups directly. It keeps no state: every reply is built from
// the groups at the moment of the call.
//
// Threads: the main thread only; handle() runs to completion, never throws and never waits.
#include <functional>
#include <memory>
#include <string>

#include "platform/remote/RemoteCommand.h"
#include "platform/remote/RemoteResponse.h"

class QObject;

namespace qv {

class CommandPath;
class CueStacks;
class EngineFiring;
class Playback;
class ShowDocument;
class ShowEditing;
class ShowFiles;
class ViewPrefs;
struct ShowCommand;
enum class ShowInput;

/// What the replies tell of the LAN host; the host implements it, read afresh for every reply.
class RemoteHostFacts {
public:
    virtual ~RemoteHostFacts() = default;
    /// The listener is up.
    virtual bool isListening() const = 0;
    /// The connect URL shown to the operator ("http://192.168.1.20:7473").
    virtual std::string listenURL() const = 0;
    /// The name the service was last advertised under.
    virtual std::string bonjourName() const = 0;
    /// Requests must carry the access token.
    virtual bool authRequired() const = 0;
};

/// A host that is not running, on the default port (the handler's stand-in until one is given).
class StoppedRemoteHost final : public RemoteHostFacts {
public:
    bool isListening() const override { return false; }
    std::string listenURL() const override { return "http://127.0.0.1:7473"; }
    std::string bonjourName() const override { return "Quorvales"; }
    bool authRequired() const override { return false; }
};

class RemoteHandler {
public:
    using Function = std::function<RemoteResponse(const RemoteCommand&)>;

    /// What the handler reads and acts through: the groups its replies and selections use, whether anything
    /// sounds (the engine's firing face), and the command path every action goes through.
    struct Faces {
        const ShowDocument& document;
        ShowEditing& editing;
        ShowFiles& files; // the stacks listing and selection make sure the show has a stack
        const Playback& playback;
        CueStacks& stacks;
        const ViewPrefs& view;
        const EngineFiring& firing;
        CommandPath& commands;
    };

    /// `host`: none gives StoppedRemoteHost.
    explicit RemoteHandler(Faces faces, std::shared_ptr<const RemoteHostFacts> host = {});

    /// Executes one command and answers it. Main thread.
    RemoteResponse handle(const RemoteCommand& command) const;

    /// A handler for the hosts that does not keep the store alive: once `store` (the object the faces
    /// belong to) is gone every command is answered 503 {"error": "store gone"}.
    static Function guarded(Faces faces, QObject& store, std::shared_ptr<const RemoteHostFacts> host = {});

private:
    RemoteResponse fire(const RemoteCommand::Fire& c) const;
    RemoteResponse selectBoard(const RemoteCommand::SelectBoard& c) const;
    RemoteResponse selectPage(const RemoteCommand::SelectPage& c) const;
    RemoteResponse selectStack(const RemoteCommand::SelectStack& c) const;
    RemoteResponse workspace(const RemoteCommand::Workspace& c) const;
    RemoteResponse masterVolume(const RemoteCommand::MasterVolume& c) const;
    RemoteResponse moveStandby(const RemoteCommand::MoveStandby& c) const;
    RemoteResponse go() const;
    RemoteResponse pause() const;
    RemoteResponse fireSelected() const;
    RemoteResponse resetPlayhead() const;
    RemoteResponse unknown(const RemoteCommand::Unknown& c) const;
    RemoteResponse health() const;
    RemoteResponse info() const;
    RemoteResponse status() const;
    RemoteResponse boards() const;
    RemoteResponse pads() const;
    RemoteResponse stacks() const;
    /// One input through the show's input table as the remote route runs it (GO, standby and reset bring
    /// the stacks workspace to the front first: command/ShowInput.h).
    void run(ShowInput input) const;
    void run(const ShowCommand& command) const;

    Faces faces_;
    std::shared_ptr<const RemoteHostFacts> host_;
};

} // namespace qv
