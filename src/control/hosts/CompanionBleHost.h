#pragma once
// CompanionBleHost: the Bluetooth LE companion. The computer acts as a peripheral with one write-only
// command characteristic; every write becomes a RemoteCommand (RemoteCommand::parseBle) that goes to the
// same handler as the LAN host's requests, and its reply is dropped. The LAN host owns the only instance
// and drives it: each start installs the command callback and makes the peripheral when none exists, each
// stop drops it.
//
// The command characteristic accepts writes only over an encrypted, authenticated (paired) link: the stack
// refuses the others, so a device in radio range cannot run the show without being paired first. Every
// write that gets through is acknowledged at once and its command runs in a later main-loop turn, in write
// order.
//
// Threads: the main thread only.
#include <QObject>
#include <functional>
#include <memory>

#include "platform/remote/RemoteCommand.h"
#include "platform/remote/RemoteResponse.h"

namespace qv {

class BlePeripheral;

class CompanionBleHost : public QObject {
    Q_OBJECT
public:
    using CommandHandler = std::function<RemoteResponse(const RemoteCommand&)>;
    /// Makes the radio's peripheral role; may return none (no adapter: the host stays silent).
    using PeripheralFactory = std::function<std::unique_ptr<BlePeripheral>()>;

    /// `factory`: none gives the system's Bluetooth stack (QtBlePeripheral).
    explicit CompanionBleHost(PeripheralFactory factory = {}, QObject* parent = nullptr);
    ~CompanionBleHost() override;

    /// The callback each write's command goes to; set by the LAN host on every start.
    void setOnCommand(CommandHandler handler);
    /// A peripheral exists (between the LAN host's start and stop).
    bool hasPeripheral() const;
    /// Makes the peripheral when none exists; the service is added once the radio reports it is on.
    void createPeripheral();
    /// Ends advertising, removes the service and drops the peripheral; nothing when there is none.
    void stop();

private:
    void addCommandService();
    void runLater(RemoteCommand command);

    PeripheralFactory factory_;
    CommandHandler onCommand_;
    std::unique_ptr<BlePeripheral> peripheral_;
};

} // namespace qv
