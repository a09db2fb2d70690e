#pragma once
// A peripheral role that the test drives: it reports states, service results and write batches on cue,
// and writes every call the host makes, the host's commands included, into one journal that outlives it
// (the host drops its peripheral on stop).
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/hosts/BlePeripheral.h"
#include "control/hosts/CompanionBleHost.h"
#include "support/EventLoop.h"

namespace qv::test {

inline QCoreApplication& coreApp() {
    if (auto* app = QCoreApplication::instance()) return *app;
    static int argc = 1;
    static char name[] = "qv_control_hosts_ble_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct BleJournal {
    /// Calls in order: "addService", "startAdvertising", "stopAdvertising", "removeAllServices",
    /// "answer <id>", "command <name>", "destroyed".
    std::vector<std::string> calls;
    std::vector<QLowEnergyServiceData> services;
    std::vector<std::pair<QList<QBluetoothUuid>, QString>> advertised;
    std::vector<RemoteCommand> commands;
    int made = 0;

    void clear() { calls.clear(); }
};

class FakeBlePeripheral final : public BlePeripheral {
public:
    explicit FakeBlePeripheral(std::shared_ptr<BleJournal> journal) : journal_(std::move(journal)) {}
    ~FakeBlePeripheral() override { journal_->calls.push_back("destroyed"); }

    State state() const override { return state_; }
    void addService(const QLowEnergyServiceData& service) override {
        journal_->calls.push_back("addService");
        journal_->services.push_back(service);
    }
    void startAdvertising(const QList<QBluetoothUuid>& services, const QString& localName) override {
        journal_->calls.push_back("startAdvertising");
        journal_->advertised.emplace_back(services, localName);
    }
    void stopAdvertising() override { journal_->calls.push_back("stopAdvertising"); }
    void removeAllServices() override { journal_->calls.push_back("removeAllServices"); }
    void answerSuccess(const WriteRequest& request) override {
        journal_->calls.push_back("answer " + std::to_string(request.id));
    }

    void report(State state) {
        state_ = state;
        emit stateChanged(state);
    }
    void added(const QString& error = {}) {
        emit serviceAdded(QBluetoothUuid(QStringLiteral("7C3E1A10-5B2D-4F8A-9E11-C5E0A0010001")), error);
    }
    /// One batch; the requests are numbered from 1 across the fake's life.
    void write(const QList<QByteArray>& values) {
        QList<WriteRequest> batch;
        for (const auto& value : values)
            batch.push_back({nextId_++, value});
        emit writesReceived(batch);
    }

private:
    std::shared_ptr<BleJournal> journal_;
    State state_ = State::Unknown;
    quint64 nextId_ = 1;
};

/// A host on fakes, with a handler that journals each command it is given.
struct BleHostRig {
    std::shared_ptr<BleJournal> journal = std::make_shared<BleJournal>();
    FakeBlePeripheral* fake = nullptr; // the host's current peripheral
    CompanionBleHost host{[this]() -> std::unique_ptr<BlePeripheral> {
        ++journal->made;
        auto made = std::make_unique<FakeBlePeripheral>(journal);
        fake = made.get();
        return made;
    }};

    BleHostRig() {
        coreApp();
        host.setOnCommand([j = journal](const RemoteCommand& command) {
            j->calls.push_back("command " + std::string(name(command)));
            j->commands.push_back(command);
            return RemoteResponse::error(404, "dropped anyway");
        });
    }
    /// As the LAN host's start does it, then the radio comes on and the service is added.
    void startAdvertising() {
        host.createPeripheral();
        fake->report(BlePeripheral::State::PoweredOn);
        fake->added();
        journal->clear();
    }
};

} // namespace qv::test
