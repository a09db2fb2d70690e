// The Qt Bluetooth peripheral on a machine with no Bluetooth adapter (this one and CI): the host made with
// the system's stack starts and stops without crashing, hanging or saying more than one line, and the
// peripheral reports Unsupported and publishes nothing, also when the kernel lists an adapter that BlueZ
// does not serve.
#include <QBluetoothLocalDevice>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <mutex>

#include "FakeBlePeripheral.h"
#include "control/hosts/QtBlePeripheral.h"

namespace qv::test {
namespace {

using State = BlePeripheral::State;

/// Collects what Qt and the program log while it lives.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines().push_back(text);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

TEST(QtBlePeripheral, TheHostOnTheSystemStackStartsAndStopsQuietlyWithoutAnAdapter) {
    coreApp();
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    {
        CompanionBleHost host; // the system's stack
        int commands = 0;
        host.setOnCommand([&commands](const RemoteCommand&) {
            ++commands;
            return RemoteResponse{};
        });
        for (int start = 0; start < 3; ++start) {
            host.createPeripheral();
            EXPECT_TRUE(host.hasPeripheral());
            settleEvents(3);
            host.stop();
            EXPECT_FALSE(host.hasPeripheral());
        }
        host.createPeripheral();
        settleEvents(3); // destroyed while it has a peripheral
        EXPECT_EQ(commands, 0);
    }
    settleEvents(3);
    EXPECT_LT(clock.elapsed(), 5000) << "nothing waits on a radio that is not there";
    ASSERT_LE(LogCapture::lines().size(), 1) << LogCapture::lines().join('\n').toStdString();
    if (!LogCapture::lines().isEmpty()) {
        EXPECT_EQ(LogCapture::lines().front(),
                  QStringLiteral("Bluetooth companion: no Bluetooth adapter, not advertising"));
    }
}

TEST(QtBlePeripheral, WithoutAServedAdapterItReportsUnsupportedAndPublishesNothing) {
    coreApp();
    ASSERT_TRUE(QBluetoothLocalDevice::allDevices().isEmpty()) << "this test needs a machine without Bluetooth";
    struct Case {
        const char* name;
        bool kernelListsOne; // an adapter BlueZ does not serve (no bluetoothd here)
    };
    for (const Case c : {Case{"no adapter", false}, Case{"adapter without BlueZ", true}}) {
        QTemporaryDir adapters;
        ASSERT_TRUE(adapters.isValid());
        if (c.kernelListsOne) {
            ASSERT_TRUE(QDir(adapters.path()).mkdir(QStringLiteral("hci0")));
        }

        QtBlePeripheral peripheral(adapters.path());
        std::vector<State> states;
        std::vector<QString> results;
        int writes = 0;
        QObject::connect(&peripheral, &BlePeripheral::stateChanged, [&](State s) { states.push_back(s); });
        QObject::connect(&peripheral, &BlePeripheral::serviceAdded,
                         [&](const QBluetoothUuid&, const QString& error) { results.push_back(error); });
        QObject::connect(&peripheral, &BlePeripheral::writesReceived, [&] { ++writes; });
        EXPECT_EQ(peripheral.state(), State::Unknown) << c.name << ": the first report comes later";
        settleEvents(3);
        EXPECT_EQ(states, std::vector<State>{State::Unsupported}) << c.name;

        QLowEnergyServiceData service;
        service.setType(QLowEnergyServiceData::ServiceTypePrimary);
        service.setUuid(QBluetoothUuid(QStringLiteral("7C3E1A10-5B2D-4F8A-9E11-C5E0A0010001")));
        peripheral.addService(service);
        EXPECT_TRUE(results.empty()) << c.name << ": the result comes in a later turn";
        peripheral.startAdvertising({service.uuid()}, QStringLiteral("Quorvales"));
        settleEvents(3);
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_FALSE(results.front().isEmpty()) << c.name << ": nothing is published";
        peripheral.stopAdvertising();
        peripheral.removeAllServices();
        peripheral.answerSuccess({1, "{}"});
        settleEvents(3);
        EXPECT_EQ(writes, 0) << c.name;
        EXPECT_EQ(states.size(), 1u) << c.name;
    }
}

} // namespace
} // namespace qv::test
