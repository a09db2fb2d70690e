#pragma once
// A ServiceAdvertiser that records what the host publishes and withdraws; `daemon` false plays a computer
// without an advertising daemon.
#include <vector>

#include "platform/net/ServiceAdvertiser.h"

namespace qv::test {

struct RecordingAdvertiser final : ServiceAdvertiser {
    bool advertise(const ServiceAdvert& advert) override {
        if (!daemon) return false;
        adverts.push_back(advert);
        published = true;
        return true;
    }
    void withdraw() override {
        ++withdrawals;
        published = false;
    }

    bool daemon = true;
    std::vector<ServiceAdvert> adverts;
    int withdrawals = 0;
    bool published = false;
};

} // namespace qv::test
