#pragma once
// Counts global operator new calls made on the current thread while a CountAllocations is alive.
// The test executable replaces operator new, so calls from shared libraries are counted too.
#include <cstddef>

namespace qv::test {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    std::size_t count() const;

private:
    std::size_t start_;
};

} // namespace qv::test
