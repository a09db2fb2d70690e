#pragma once
// Bounded single-producer single-consumer queue: wait-free push and pop, storage sized once in the
// constructor (off the audio thread). One thread pushes, one thread pops; either may be the render
// thread. A full queue refuses the push; it never grows.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace qv::audio {

template <typename T> class SpscQueue {
public:
    /// Holds at least `capacity` elements (rounded up to a power of two).
    explicit SpscQueue(std::size_t capacity) {
        std::size_t size = 2;
        while (size < capacity + 1)
            size <<= 1;
        mask_ = size - 1;
        slots_ = std::make_unique<T[]>(size);
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    std::size_t capacity() const { return mask_; }

    /// Producer thread only. False when full.
    bool push(T value) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) & mask_;
        if (next == headCache_) {
            headCache_ = head_.load(std::memory_order_acquire);
            if (next == headCache_) return false;
        }
        slots_[tail] = std::move(value);
        tail_.store(next, std::memory_order_release);
        return true;
    }

    /// Consumer thread only. False when empty.
    bool pop(T& out) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tailCache_) {
            tailCache_ = tail_.load(std::memory_order_acquire);
            if (head == tailCache_) return false;
        }
        out = std::move(slots_[head]);
        head_.store((head + 1) & mask_, std::memory_order_release);
        return true;
    }

    /// Producer thread only: copies as many of `count` values as fit, in order; how many did.
    std::size_t pushSome(const T* values, std::size_t count) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t room = (headCache_ - tail - 1) & mask_;
        if (room < count) {
            headCache_ = head_.load(std::memory_order_acquire);
            room = (headCache_ - tail - 1) & mask_;
        }
        const std::size_t n = count < room ? count : room;
        const std::size_t first = n < mask_ + 1 - tail ? n : mask_ + 1 - tail; // up to the end of the slots
        std::copy(values, values + first, &slots_[tail]);
        std::copy(values + first, values + n, &slots_[0]);
        tail_.store((tail + n) & mask_, std::memory_order_release);
        return n;
    }

    /// Consumer thread only: moves up to `max` values into `out`, oldest first; how many did.
    std::size_t popSome(T* out, std::size_t max) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t ready = (tailCache_ - head) & mask_;
        if (ready < max) {
            tailCache_ = tail_.load(std::memory_order_acquire);
            ready = (tailCache_ - head) & mask_;
        }
        const std::size_t n = max < ready ? max : ready;
        const std::size_t first = n < mask_ + 1 - head ? n : mask_ + 1 - head;
        std::move(&slots_[head], &slots_[head] + first, out);
        std::move(&slots_[0], &slots_[0] + (n - first), out + first);
        head_.store((head + n) & mask_, std::memory_order_release);
        return n;
    }

    /// Any thread; a snapshot that may be stale by the time it is read.
    bool empty() const noexcept {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    static constexpr std::size_t kLine = 64;
    std::size_t mask_ = 0;
    std::unique_ptr<T[]> slots_;
    alignas(kLine) std::atomic<std::size_t> head_{0};
    std::size_t tailCache_ = 0; // consumer's copy
    alignas(kLine) std::atomic<std::size_t> tail_{0};
    std::size_t headCache_ = 0; // producer's copy
};

} // namespace qv::audio
