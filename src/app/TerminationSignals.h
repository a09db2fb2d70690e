#pragma once
// SIGTERM and SIGINT (the desktop session ending, a service manager, Ctrl+C in a terminal) brought into
// the event loop: the handler only writes the signal's number into a socket pair, and the loop reads it
// and emits `received`. Nothing else happens inside the handler. One instance per process.
#include <QObject>

#include <chrono>

class QSocketNotifier;

namespace qv::app {

class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    /// Whether the handlers are in place (a failed socket pair leaves the default actions).
    bool installed() const { return notifier_ != nullptr; }
    /// Once quitting is decided: the process ends with `status` after `bound` however far the quit has got,
    /// so work stuck on a disk that does not answer (a thread in the kernel's wait, a join on it) cannot keep
    /// it. What the bounded writes gave up is in the log by then; this says that the rest was not waited for.
    static void endProcessWithin(std::chrono::milliseconds bound, int status);

signals:
    void received(int signalNumber);

private:
    void readPending();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace qv::app
