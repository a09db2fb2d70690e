#pragma once
// BlePeripheral: the radio's peripheral role as the Bluetooth companion host uses it. It reports the
// radio's state, publishes a GATT service and reports the result, advertises a list of service UUIDs with
// a local name, removes every service it published, and delivers the centrals' write requests in batches,
// each request answered once. Backends: QtBlePeripheral (Qt Bluetooth on BlueZ) and the tests' fake.
//
// Threads: the main thread only. Every signal is emitted on the main thread and never from inside the call
// that caused it (a service's result comes in a later turn), so a receiver may call back in.
#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QLowEnergyServiceData>
#include <QObject>
#include <QString>

namespace qv {

class BlePeripheral : public QObject {
    Q_OBJECT
public:
    /// The radio as the peripheral role sees it. Only PoweredOn lets services and advertising work; when
    /// the radio leaves it, the published services and the advertising are gone.
    enum class State { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };
    Q_ENUM(State)

    /// One write request of a connected central: the value it wrote (empty when it carried none) and the
    /// peripheral's number for it, to answer it by.
    struct WriteRequest {
        quint64 id = 0;
        QByteArray value;
    };

    using QObject::QObject;

    /// The last state reported (Unknown until the first report).
    virtual State state() const = 0;
    /// Publishes one service; the result comes as serviceAdded.
    virtual void addService(const QLowEnergyServiceData& service) = 0;
    /// Advertises, connectable, the service UUIDs and the local name until stopAdvertising,
    /// removeAllServices or the radio going off. A failure is silent.
    virtual void startAdvertising(const QList<QBluetoothUuid>& services, const QString& localName) = 0;
    virtual void stopAdvertising() = 0;
    /// Removes every service this peripheral published; a connected central loses them.
    virtual void removeAllServices() = 0;
    /// Answers one delivered write request with success (attribute-protocol result 0).
    virtual void answerSuccess(const WriteRequest& request) = 0;

signals:
    void stateChanged(qv::BlePeripheral::State state);
    /// `error` is empty when the service was published.
    void serviceAdded(const QBluetoothUuid& service, const QString& error);
    /// The write requests of one delivery, in the order the centrals made them.
    void writesReceived(const QList<qv::BlePeripheral::WriteRequest>& requests);
};

} // namespace qv
