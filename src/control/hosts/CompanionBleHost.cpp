#include "control/hosts/CompanionBleHost.h"

#include <QLowEnergyCharacteristicData>

#include <string_view>

#include "control/hosts/BlePeripheral.h"
#include "control/hosts/QtBlePeripheral.h"

namespace qv {
namespace {

const QBluetoothUuid& serviceUuid() {
    static const QBluetoothUuid uuid(QStringLiteral("7C3E1A10-5B2D-4F8A-9E11-C5E0A0010001"));
    return uuid;
}

const QBluetoothUuid& commandUuid() {
    static const QBluetoothUuid uuid(QStringLiteral("7C3E1A10-5B2D-4F8A-9E11-C5E0A0010002"));
    return uuid;
}

/// The longest value an attribute can hold.
constexpr int kMaxAttributeValue = 512;

QLowEnergyServiceData commandService() {
    QLowEnergyCharacteristicData command;
    command.setUuid(commandUuid());
    // Write with response only: no reads, no notifications, no unanswered writes.
    command.setProperties(QLowEnergyCharacteristic::Write);
    // Only a paired central may write: an unencrypted or unauthenticated link gets the stack's ATT error
    // and the write never reaches us. (Authorization is left out: BlueZ would refuse every write.)
    command.setWriteConstraints(QBluetooth::AttAccessConstraint::AttEncryptionRequired |
                                QBluetooth::AttAccessConstraint::AttAuthenticationRequired);
    command.setValueLength(0, kMaxAttributeValue);

    QLowEnergyServiceData service;
    service.setType(QLowEnergyServiceData::ServiceTypePrimary);
    service.setUuid(serviceUuid());
    service.addCharacteristic(command);
    return service;
}

std::unique_ptr<BlePeripheral> systemPeripheral() { return std::make_unique<QtBlePeripheral>(); }

} // namespace

CompanionBleHost::CompanionBleHost(PeripheralFactory factory, QObject* parent)
    : QObject(parent), factory_(factory ? std::move(factory) : PeripheralFactory(systemPeripheral)) {}

CompanionBleHost::~CompanionBleHost() = default;

void CompanionBleHost::setOnCommand(CommandHandler handler) { onCommand_ = std::move(handler); }

bool CompanionBleHost::hasPeripheral() const { return peripheral_ != nullptr; }

void CompanionBleHost::createPeripheral() {
    if (peripheral_) return;
    peripheral_ = factory_();
    if (!peripheral_) return;
    BlePeripheral* peripheral = peripheral_.get();
    // Every power-on adds the service again: the radio forgets it whenever it goes off.
    connect(peripheral, &BlePeripheral::stateChanged, this, [this](BlePeripheral::State state) {
        if (state == BlePeripheral::State::PoweredOn) addCommandService();
    });
    // A service that could not be added is not advertised, and not retried until the next power-on.
    connect(peripheral, &BlePeripheral::serviceAdded, this,
            [peripheral](const QBluetoothUuid&, const QString& error) {
                if (error.isEmpty()) peripheral->startAdvertising({serviceUuid()}, QStringLiteral("Quorvales"));
            });
    connect(peripheral, &BlePeripheral::writesReceived, this,
            [this, peripheral](const QList<BlePeripheral::WriteRequest>& requests) {
                // One command per write, whatever it holds: a command split over several writes is
                // several unknown ones. Each write is acknowledged before its command runs.
                for (const auto& request : requests) {
                    runLater(RemoteCommand::parseBle(
                        std::string_view(request.value.constData(), std::size_t(request.value.size()))));
                    peripheral->answerSuccess(request);
                }
            });
}

void CompanionBleHost::stop() {
    if (!peripheral_) return;
    peripheral_->stopAdvertising();
    peripheral_->removeAllServices();
    peripheral_.reset();
}

void CompanionBleHost::addCommandService() { peripheral_->addService(commandService()); }

void CompanionBleHost::runLater(RemoteCommand command) {
    // Queued events run in posting order; the reply has no way back over the radio and is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, command = std::move(command)] {
            if (onCommand_) (void)onCommand_(command);
        },
        Qt::QueuedConnection);
}

} // namespace qv
