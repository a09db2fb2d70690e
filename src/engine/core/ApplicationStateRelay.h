#pragma once
// Passes the GUI application's state changes (applicationStateChanged(Qt::ApplicationState)) to a
// handler. The engine and the store link only QtCore, so the signal is found by name; an application
// without it (a core application in tests) is simply not observed. The link ends with the relay.
//
// Threads: main thread.
#include <QObject>

#include <functional>

namespace qv::engine {

class ApplicationStateRelay final : public QObject {
    Q_OBJECT

public:
    ApplicationStateRelay(QObject* application, std::function<void(Qt::ApplicationState)> handler,
                          QObject* parent = nullptr);
    /// True when the application has the signal and the relay is linked to it.
    bool isObserving() const { return observing_; }

private slots:
    void applicationStateChanged(Qt::ApplicationState state);

private:
    std::function<void(Qt::ApplicationState)> handler_;
    bool observing_ = false;
};

} // namespace qv::engine
