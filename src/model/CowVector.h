#pragma once
// A vector with value semantics whose elements are shared between copies until one copy writes to
// them. Editing one pad of a large show copies that pad's page, not every page of every board.
//
// Reads (const access) never copy. A write (non-const element access or non-const iteration) first
// gives the element to this vector alone: shared elements are cloned, elements only this vector holds
// are changed in place. Elements live on the heap, so references stay valid across push_back.
// Copies may be read on other threads (draft writes) while one is written here: a shared element is
// never written, and an element seen as unshared has no other owner left.
#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

template <class T> class CowVector {
    using Slot = std::shared_ptr<T>;
    using Slots = std::vector<Slot>;

    template <bool Const> class Iter {
        using Base = std::conditional_t<Const, typename Slots::const_iterator, typename Slots::iterator>;
        Base it_{};
        friend class CowVector;
        template <bool> friend class Iter;

    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const T&, T&>;
        using pointer = std::conditional_t<Const, const T*, T*>;

        Iter() = default;
        explicit Iter(Base it) : it_(it) {}
        template <bool C = Const, class = std::enable_if_t<C>> Iter(const Iter<false>& o) : it_(o.it_) {}

        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        reference operator[](difference_type n) const { return *it_[n]; }
        Iter& operator++() { return ++it_, *this; }
        Iter operator++(int) { return Iter(it_++); }
        Iter& operator--() { return --it_, *this; }
        Iter operator--(int) { return Iter(it_--); }
        Iter& operator+=(difference_type n) { return it_ += n, *this; }
        Iter& operator-=(difference_type n) { return it_ -= n, *this; }
        friend Iter operator+(Iter a, difference_type n) { return a += n; }
        friend Iter operator+(difference_type n, Iter a) { return a += n; }
        friend Iter operator-(Iter a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.it_ - b.it_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.it_ <=> b.it_; }
    };

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    CowVector() = default;
    CowVector(std::initializer_list<T> items) : CowVector(items.begin(), items.end()) {}
    CowVector(std::vector<T> items) { // NOLINT(google-explicit-constructor): reads like the vector it was
        slots_.reserve(items.size());
        for (auto& item : items)
            slots_.push_back(std::make_shared<T>(std::move(item)));
    }
    template <std::input_iterator It> CowVector(It first, It last) {
        for (; first != last; ++first)
            slots_.push_back(std::make_shared<T>(*first));
    }

    size_type size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    void reserve(size_type n) { slots_.reserve(n); }
    void clear() { slots_.clear(); }
    void resize(size_type n) {
        slots_.resize(std::min(n, slots_.size()));
        while (slots_.size() < n)
            slots_.push_back(std::make_shared<T>());
    }

    const T& operator[](size_type i) const { return *slots_[i]; }
    T& operator[](size_type i) { return own(slots_[i]); }
    const T& at(size_type i) const { return *slots_.at(i); }
    T& at(size_type i) { return own(slots_.at(i)); }
    const T& front() const { return *slots_.front(); }
    T& front() { return own(slots_.front()); }
    const T& back() const { return *slots_.back(); }
    T& back() { return own(slots_.back()); }

    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    /// Writable iteration owns every element first (a walk that may write anywhere).
    iterator begin() {
        for (auto& s : slots_)
            own(s);
        return iterator(slots_.begin());
    }
    iterator end() { return iterator(slots_.end()); }

    void push_back(const T& item) { slots_.push_back(std::make_shared<T>(item)); }
    void push_back(T&& item) { slots_.push_back(std::make_shared<T>(std::move(item))); }
    template <class... A> T& emplace_back(A&&... args) {
        return *slots_.emplace_back(std::make_shared<T>(std::forward<A>(args)...));
    }
    void pop_back() { slots_.pop_back(); }
    iterator insert(const_iterator pos, T item) {
        return iterator(slots_.insert(pos.it_, std::make_shared<T>(std::move(item))));
    }
    iterator erase(const_iterator pos) { return iterator(slots_.erase(pos.it_)); }
    iterator erase(const_iterator first, const_iterator last) { return iterator(slots_.erase(first.it_, last.it_)); }
    friend bool operator==(const CowVector& a, const CowVector& b) {
        return std::equal(a.slots_.begin(), a.slots_.end(), b.slots_.begin(), b.slots_.end(),
                          [](const Slot& x, const Slot& y) { return x == y || *x == *y; });
    }

private:
    static T& own(Slot& slot) {
        if (slot.use_count() != 1) {
            slot = std::make_shared<T>(std::as_const(*slot));
        } else {
            // Pairs with the release of the last other owner, whose reads then happen before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *slot;
    }

    Slots slots_;
};

} // namespace qv
