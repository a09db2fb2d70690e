#pragma once
// Four floats in one register, for loops whose frames do not depend on one another. The compiler's
// vector type gives each lane the same arithmetic a float alone gets.
#include <cstring>

namespace qv::audio {

using v4 = float __attribute__((vector_size(16)));

inline v4 load4(const float* p) {
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, v4 v) { std::memcpy(p, &v, sizeof v); }

} // namespace qv::audio
