#pragma once
// The strip along the main window's bottom until the transport dock takes its place: a placeholder for
// the dock's controls and the store's one-line status message, which the operator must be able to read
// from the first start (no sound server, a file that did not open).
#include <QWidget>

namespace qv {
class AppStore;
class ElidedLabel;
} // namespace qv

namespace qv::app {

class StatusDockStandIn final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kStatusLineName = "statusLine";

    StatusDockStandIn(AppStore& store, QWidget* parent = nullptr);
    ElidedLabel* statusLine() const { return status_; }

private:
    ElidedLabel* status_ = nullptr;
};

} // namespace qv::app
