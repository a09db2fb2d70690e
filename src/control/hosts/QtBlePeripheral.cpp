#include "control/hosts/QtBlePeripheral.h"

#include <QBluetoothLocalDevice>
#include <QDir>
#include <QLowEnergyAdvertisingData>
#include <QLowEnergyAdvertisingParameters>
#include <QLowEnergyController>
#include <QLowEnergyService>

#include <utility>

namespace qv {
namespace {

bool kernelListsAnAdapter(const QString& folder) {
    // The entries are links into the device tree; list them whatever they point at.
    return !QDir(folder)
                .entryList({QStringLiteral("hci*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

BlePeripheral::State stateOf(QBluetoothLocalDevice::HostMode mode) {
    return mode == QBluetoothLocalDevice::HostPoweredOff ? BlePeripheral::State::PoweredOff
                                                         : BlePeripheral::State::PoweredOn;
}

} // namespace

QtBlePeripheral::QtBlePeripheral(const QString& adapterFolder, QObject* parent) : BlePeripheral(parent) {
    if (kernelListsAnAdapter(adapterFolder)) {
        device_ = new QBluetoothLocalDevice(this);
        connect(device_, &QBluetoothLocalDevice::hostModeStateChanged, this,
                [this](QBluetoothLocalDevice::HostMode mode) { report(stateOf(mode)); });
    } else {
        static bool said = false;
        if (!std::exchange(said, true)) qInfo("Bluetooth companion: no Bluetooth adapter, not advertising");
    }
    // Like the system's peripheral, the first state comes after construction, once the owner listens.
    QMetaObject::invokeMethod(
        this,
        [this] {
            report(device_ && device_->isValid() ? stateOf(device_->hostMode()) : State::Unsupported);
        },
        Qt::QueuedConnection);
}

QtBlePeripheral::~QtBlePeripheral() { dropController(); }

void QtBlePeripheral::report(State state) {
    if (state == state_) return;
    state_ = state;
    if (state != State::PoweredOn) {
        // The radio went away: its services and advertising with it, as the owner expects.
        services_.clear();
        advertisement_.reset();
        dropController();
    }
    emit stateChanged(state);
}

void QtBlePeripheral::addService(const QLowEnergyServiceData& service) {
    const QString error = publish(service);
    if (error.isEmpty()) services_.append(service);
    QMetaObject::invokeMethod(
        this, [this, uuid = service.uuid(), error] { emit serviceAdded(uuid, error); }, Qt::QueuedConnection);
}

QString QtBlePeripheral::publish(const QLowEnergyServiceData& service) {
    if (state_ != State::PoweredOn || !device_) return QStringLiteral("the Bluetooth radio is not on");
    if (!controller_) {
        auto* made = QLowEnergyController::createPeripheral(device_->address(), this);
        if (made->error() != QLowEnergyController::NoError) {
            const QString text = made->errorString();
            delete made;
            return text.isEmpty() ? QStringLiteral("no Bluetooth peripheral") : text;
        }
        controller_ = made;
        // Qt drops the services and stops advertising when a central disconnects; put them back in a
        // later turn, outside the controller's own signal.
        connect(controller_, &QLowEnergyController::disconnected, this,
                [this] { QMetaObject::invokeMethod(this, &QtBlePeripheral::republish, Qt::QueuedConnection); });
    }
    QLowEnergyService* published = controller_->addService(service, controller_);
    if (!published) return QStringLiteral("the Bluetooth stack refused the service");
    published_.append(published);
    connect(published, &QLowEnergyService::characteristicChanged, this,
            [this](const QLowEnergyCharacteristic&, const QByteArray& value) {
                emit writesReceived({WriteRequest{nextWrite_++, value}});
            });
    return {};
}

void QtBlePeripheral::startAdvertising(const QList<QBluetoothUuid>& services, const QString& localName) {
    advertisement_ = Advertisement{services, localName};
    advertise();
}

void QtBlePeripheral::advertise() {
    if (!controller_ || !advertisement_ || controller_->state() != QLowEnergyController::UnconnectedState) return;
    QLowEnergyAdvertisingData data;
    data.setDiscoverability(QLowEnergyAdvertisingData::DiscoverabilityGeneral);
    data.setServices(advertisement_->services);
    // A 128-bit service UUID and the name do not both fit in the 31 bytes of one packet; the name goes in
    // the scan response, where scanning centrals read it.
    QLowEnergyAdvertisingData scanResponse;
    scanResponse.setLocalName(advertisement_->localName);
    controller_->startAdvertising(QLowEnergyAdvertisingParameters(), data, scanResponse);
}

void QtBlePeripheral::stopAdvertising() {
    advertisement_.reset();
    if (controller_ && controller_->state() == QLowEnergyController::AdvertisingState)
        controller_->stopAdvertising();
}

void QtBlePeripheral::removeAllServices() {
    services_.clear();
    advertisement_.reset();
    dropController();
}

void QtBlePeripheral::answerSuccess(const WriteRequest&) {
    // Qt sent the write response before the value reached us; nothing is left to answer.
}

void QtBlePeripheral::republish() {
    if (!controller_ || state_ != State::PoweredOn ||
        controller_->state() != QLowEnergyController::UnconnectedState)
        return;
    // The old service objects went invalid with the connection.
    for (QLowEnergyService* old : std::exchange(published_, {}))
        delete old;
    for (const auto& service : std::as_const(services_))
        publish(service);
    advertise();
}

void QtBlePeripheral::dropController() {
    QLowEnergyController* controller = controller_;
    controller_ = nullptr;
    published_.clear(); // children of the controller
    if (!controller) return;
    controller->disconnect(this);
    if (controller->state() == QLowEnergyController::AdvertisingState) controller->stopAdvertising();
    else if (controller->state() != QLowEnergyController::UnconnectedState) controller->disconnectFromDevice();
    // Deleting the controller takes its services out of the GATT database.
    delete controller;
}

} // namespace qv
