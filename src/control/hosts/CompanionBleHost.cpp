#include "control/hosts/CompanionBleHost.h"

namespace qv {

// The peripheral role comes with the Bluetooth stack; until then the host never advertises.
class BlePeripheral {
public:
    virtual ~BlePeripheral() = default;
};

CompanionBleHost::CompanionBleHost(PeripheralFactory factory, QObject* parent)
    : QObject(parent), factory_(std::move(factory)) {}

CompanionBleHost::~CompanionBleHost() = default;

void CompanionBleHost::setOnCommand(CommandHandler handler) { onCommand_ = std::move(handler); }

bool CompanionBleHost::hasPeripheral() const { return peripheral_ != nullptr; }

void CompanionBleHost::createPeripheral() {
    if (!peripheral_ && factory_) peripheral_ = factory_();
}

void CompanionBleHost::stop() { peripheral_.reset(); }

} // namespace qv
