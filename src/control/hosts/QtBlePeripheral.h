#pragma once
// QtBlePeripheral: the peripheral role on Qt Bluetooth over BlueZ. The adapter's power comes from
// QBluetoothLocalDevice; services and advertising go through a peripheral QLowEnergyController made when
// the first service is published. Qt answers each write request itself (the ATT write response goes out
// before the value reaches us) and refuses, with an ATT error, writes the characteristic's constraints do
// not allow, so answerSuccess has nothing left to send.
//
// Without an adapter the kernel lists none, so Qt's Bluetooth is never touched: the state is Unsupported
// and one line is logged for the process.
//
// Threads: the main thread only.
#include <QPointer>

#include <optional>

#include "control/hosts/BlePeripheral.h"

class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

namespace qv {

class QtBlePeripheral final : public BlePeripheral {
    Q_OBJECT
public:
    /// `adapterFolder`: where the kernel lists its Bluetooth adapters (an "hci…" entry each).
    explicit QtBlePeripheral(const QString& adapterFolder = QStringLiteral("/sys/class/bluetooth"),
                             QObject* parent = nullptr);
    ~QtBlePeripheral() override;

    State state() const override { return state_; }
    void addService(const QLowEnergyServiceData& service) override;
    void startAdvertising(const QList<QBluetoothUuid>& services, const QString& localName) override;
    void stopAdvertising() override;
    void removeAllServices() override;
    void answerSuccess(const WriteRequest& request) override;

private:
    struct Advertisement {
        QList<QBluetoothUuid> services;
        QString localName;
    };

    void report(State state);
    QString publish(const QLowEnergyServiceData& service);
    void advertise();
    void republish();
    void dropController();

    QBluetoothLocalDevice* device_ = nullptr;
    QPointer<QLowEnergyController> controller_;
    /// What was published and advertised: Qt forgets both when a central disconnects, the system's
    /// peripheral keeps them, so they are put back.
    QList<QLowEnergyServiceData> services_;
    std::optional<Advertisement> advertisement_;
    /// The controller's service objects (its children) for what was published.
    QList<QLowEnergyService*> published_;
    quint64 nextWrite_ = 1;
    State state_ = State::Unknown;
};

} // namespace qv
