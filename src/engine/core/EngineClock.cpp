/*
 * Implements two clocks behind one interface. In the Qt one each work item owns a QTimer, and the
 * event loop runs the work. In the manual one time stands still until advance() picks the due
 * items one by one, earliest first, and sets the time to each before running it. The manual clock
 * keeps weak pointers only, so the caller's handle decides whether an item lives.
 */
#include "engine/core/EngineClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace qv::engine {

namespace {

class QtWorkItem final : public WorkItem {
public:
    QtWorkItem(double seconds, bool repeating, std::function<void()> work) : work_(std::move(work)) {
        timer_ = new QTimer();
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeating);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            if (cancelled_) return;
            // Marked before the work runs, so the work already sees its own one-shot item as
            // finished.
            if (timer_->isSingleShot()) cancelled_ = true;
            // The work may drop the last handle to this item; the timer outlives it (deleteLater).
            auto work = work_;
            work();
        });
        // Rounds to the nearest millisecond: 0.0126 s is 12.6 ms and starts as 13. The bounds turn
        // a negative delay into 0 and keep a huge one within int.
        const double ms = std::clamp(seconds * 1000.0, 0.0, double(std::numeric_limits<int>::max()));
        timer_->start(int(ms + 0.5));
    }
    ~QtWorkItem() override {
        timer_->stop();
        timer_->deleteLater();
    }
    void cancel() override {
        cancelled_ = true;
        timer_->stop();
    }
    bool isCancelled() const override { return cancelled_; }

private:
    QTimer* timer_ = nullptr;
    std::function<void()> work_;
    bool cancelled_ = false;
};

class QtEngineClock final : public EngineClock {
public:
    QtEngineClock() { elapsed_.start(); }
    Date now() const override { return Date::now(); }
    double uptime() const override { return double(elapsed_.nsecsElapsed()) * 1e-9; }
    WorkItemPtr after(double delay, std::function<void()> work) override {
        return std::make_shared<QtWorkItem>(delay, false, std::move(work));
    }
    WorkItemPtr every(double interval, std::function<void()> work) override {
        return std::make_shared<QtWorkItem>(interval, true, std::move(work));
    }

private:
    QElapsedTimer elapsed_;
};

} // namespace

std::unique_ptr<EngineClock> makeQtEngineClock() { return std::make_unique<QtEngineClock>(); }

struct ManualEngineClock::Item final : WorkItem {
    double due = 0;
    double interval = 0;
    bool repeating = false;
    bool cancelled = false;
    std::uint64_t sequence = 0;
    std::function<void()> work;
    void cancel() override { cancelled = true; }
    bool isCancelled() const override { return cancelled; }
};

ManualEngineClock::ManualEngineClock(Date start) : start_(start) {}
ManualEngineClock::~ManualEngineClock() = default;

WorkItemPtr ManualEngineClock::after(double delay, std::function<void()> work) {
    auto item = std::make_shared<Item>();
    item->due = time_ + std::max(delay, 0.0);
    item->sequence = ++sequence_;
    item->work = std::move(work);
    items_.push_back(item);
    return item;
}

WorkItemPtr ManualEngineClock::every(double interval, std::function<void()> work) {
    auto item = std::make_shared<Item>();
    // The lower bound keeps due moving forward; with an interval of 0 a repeating item would stay
    // due and advance() would never end.
    item->interval = std::max(interval, 1e-6);
    item->due = time_ + item->interval;
    item->repeating = true;
    item->sequence = ++sequence_;
    item->work = std::move(work);
    items_.push_back(item);
    return item;
}

void ManualEngineClock::advance(double seconds) {
    const double target = time_ + std::max(seconds, 0.0);
    // A small tolerance keeps items due "exactly" at the target (sums of block durations) from slipping.
    constexpr double kEpsilon = 1e-9;
    for (;;) {
        std::shared_ptr<Item> next;
        // Repeated on every turn because the work just run may have cancelled or dropped other
        // items.
        std::erase_if(items_, [](const std::weak_ptr<Item>& w) {
            auto i = w.lock();
            return !i || i->cancelled;
        });
        for (const auto& w : items_) {
            auto i = w.lock();
            if (!i || i->due > target + kEpsilon) continue;
            if (!next || i->due < next->due || (i->due == next->due && i->sequence < next->sequence)) next = i;
        }
        if (!next) break;
        time_ = std::max(time_, next->due);
        if (next->repeating) {
            // Counts from the last due time and not from the target, so advance(1.0) runs a 0.25 s
            // item four times.
            next->due += next->interval;
            // The new number puts the item behind others due at the same moment: with every(0.5)
            // made first and after(1.0) second, the one-shot runs first at 1.0.
            next->sequence = ++sequence_;
        } else {
            next->cancelled = true;
        }
        auto work = next->work;
        work();
    }
    time_ = target;
}

// Dropped and cancelled entries stay in the list until the next advance(), so each one is tested
// here.
int ManualEngineClock::pendingCount() const {
    int n = 0;
    for (const auto& w : items_)
        if (auto i = w.lock(); i && !i->cancelled) ++n;
    return n;
}

} // namespace qv::engine
