/*
 * Carries signals out of their handler into the Qt event loop: the handler writes a byte to one
 * end of a socket pair, a notifier watches the other, and readPending() emits the number. The
 * state sits at file level because a signal handler is given no object. A separate alarm can end
 * the process from inside its handler when quitting takes too long.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace qv::app {

namespace {

int fds[2] = {-1, -1}; // [0] written by the handler, [1] read by the loop

extern "C" void onSignal(int number) {
    // write() may change errno, and the interrupted code could be just about to read it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto n = ::write(fds[0], &byte, 1);
    errno = saved;
}

int endStatus = 0;

// Uses only write() and _exit(), which are allowed in a signal handler. _exit() runs no
// destructors or exit handlers, so nothing there can block the end.
extern "C" void onQuitDeadline(int) {
    static const char said[] = "Quorvales: quit without waiting for work held by a disk that does not answer\n";
    [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, said, sizeof said - 1);
    ::_exit(endStatus);
}

} // namespace

// The status and the handler are set before the timer starts, since an unhandled SIGALRM would end
// the process without this status.
void TerminationSignals::endProcessWithin(std::chrono::milliseconds bound, int status) {
    endStatus = status;
    struct sigaction action {};
    action.sa_handler = onQuitDeadline;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    itimerval timer{};
    // 2500 ms become 2 s and 500000 µs. The bound must be at least 1 ms, because a time of zero
    // disarms the timer. The interval stays zero, so it fires once.
    timer.it_value.tv_sec = bound.count() / 1000;
    timer.it_value.tv_usec = (bound.count() % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // On failure notifier_ stays null, which installed() reports and the destructor checks.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK); // a full pipe drops the byte rather than block the handler
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be resumed carry on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The default actions come back before the descriptors close, so no later signal writes to a
    // closed or reused number.
    if (!notifier_) return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::close(fds[0]);
    ::close(fds[1]);
    fds[0] = fds[1] = -1;
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    // Several signals may have queued up before the loop woke. The end is non-blocking, so read()
    // fails once it is empty and the loop stops.
    while (::read(fds[1], &byte, 1) == 1)
        emit received(int(byte));
}

} // namespace qv::app
