#include "platform/audio/BiquadCascade.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace qv::audio {

namespace {

// Sections run in groups of at most this many, each group over a stretch of the block before the next:
// with AVX2 a group's states and outputs fit in the vector registers.
constexpr int kGroup = 8;
// The stretch of frames a group runs over at a time; what passes between groups is held in double.
constexpr int kStretch = 256;

struct Section2 {
    __m128d b0, b1, b2, a1, a2, s1, s2;
};

// Where a group reads its input and writes its output: the stretch held in double.
struct Doubles {
    __m128d* at;
    __m128d get(int n) const { return at[n]; }
    void put(int n, __m128d v) const { at[n] = v; }
};

// The transposed direct form II recursion with left and right in one vector.
inline __m128d step2(Section2& q, __m128d in) {
    const __m128d y = _mm_add_pd(_mm_mul_pd(q.b0, in), q.s1);
    q.s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(q.b1, in), _mm_mul_pd(q.a1, y)), q.s2);
    q.s2 = _mm_sub_pd(_mm_mul_pd(q.b2, in), _mm_mul_pd(q.a2, y));
    return y;
}

// Asked once as the program loads, never on the audio thread.
const bool kAvx2Fma = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}();
std::atomic<bool> gTwoLanesOnly{false};

bool hasAvx2Fma() { return kAvx2Fma && !gTwoLanesOnly.load(std::memory_order_relaxed); }

// ---- The staggered steps: section k takes sample t - k at step t ----------------------------------------

// One section per vector (SSE2, every x86-64 processor). `latest` holds each section's output of the step
// before; going down the cascade, each section reads the output of the one below before it is replaced.
template <class In, class Out>
void staggered2(Section2* q, __m128d* latest, int count, In in, Out out, int from, int frames) noexcept {
    const int last = count - 1;
    for (int t = from; t < frames; ++t) {
        for (int k = last; k > 0; --k)
            latest[k] = step2(q[k], latest[k - 1]);
        latest[0] = step2(q[0], in.get(t));
        out.put(t - last, latest[last]);
    }
}

struct Coefficients4 {
    __m256d d1, d2, a1, a2;
};

__attribute__((target("avx2,fma"))) inline __m256d join(__m128d lo, __m128d hi) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
}

// Which sections of a step keep what they computed: all, those started (filling the stagger: section k
// starts at step k) or those still running (draining it: section k is done after step frames - 1 + k).
enum class Lanes { all, started, running };

// One step: section k takes sample t - k. Each section has b0 = 1 (see runStereoCascade) and runs as
//   y = x + s1,  s1 <- d1 x - a1 s1 + s2,  s2 <- d2 x - a2 s1   (d1 = b1 - a1, d2 = b2 - a2),
// the transposed direct form II with y put into the state updates: four products, one sum to the output,
// and only one product on the way from s1 to the next s1. Vector i holds sections i and i + Pairs; each
// takes what the vector below gave in the step before, and the first takes the new sample and what the
// top vector's low lanes gave. From the top down, each vector reads its input before it is replaced.
template <int Pairs, Lanes Keep>
__attribute__((target("avx2,fma"), always_inline)) inline void step4(const Coefficients4* c, __m256d* s1, __m256d* s2,
                                                                     __m256d* y, const __m256d* index, __m256d sample,
                                                                     int t, int frames) {
    const __m256d first = _mm256_permute2f128_pd(sample, y[Pairs - 1], 0x20);
#pragma GCC unroll 8
    for (int i = Pairs - 1; i >= 0; --i) {
        const __m256d x = i > 0 ? y[i > 0 ? i - 1 : 0] : first;
        const __m256d o = _mm256_add_pd(x, s1[i]);
        const __m256d n1 = _mm256_fnmadd_pd(c[i].a1, s1[i], _mm256_fmadd_pd(c[i].d1, x, s2[i]));
        const __m256d n2 = _mm256_fnmadd_pd(c[i].a2, s1[i], _mm256_mul_pd(c[i].d2, x));
        if constexpr (Keep == Lanes::all) {
            s1[i] = n1;
            s2[i] = n2;
        } else {
            const __m256d m = Keep == Lanes::started ? _mm256_cmp_pd(index[i], _mm256_set1_pd(t), _CMP_LE_OQ)
                                                     : _mm256_cmp_pd(index[i], _mm256_set1_pd(t - frames), _CMP_GT_OQ);
            s1[i] = _mm256_blendv_pd(s1[i], n1, m);
            s2[i] = _mm256_blendv_pd(s2[i], n2, m);
        }
        y[i] = o;
    }
}

// Two sections per vector (AVX2 and FMA), the states and outputs of the `Pairs` vectors held in registers.
// An odd count runs with one more section that passes its input through, so the group's output is always
// the top vector's high lanes, 2 Pairs - 1 samples behind. The whole group over `frames` (more than `count`)
// frames: the stagger fills and drains in the same steps, the sections not yet started (or already done)
// computing on nothing and keeping their states.
template <int Pairs, class In, class Out>
__attribute__((target("avx2,fma"))) void staggered4(Section2* q, int count, In in, Out out, int frames) noexcept {
    const Section2 through{_mm_set1_pd(1), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(),
                           _mm_setzero_pd(), _mm_setzero_pd()};
    Coefficients4 c[Pairs];
    __m256d s1[Pairs], s2[Pairs], y[Pairs], index[Pairs];
#pragma GCC unroll 8
    for (int i = 0; i < Pairs; ++i) {
        const Section2& a = q[i];
        const Section2& b = i + Pairs < count ? q[i + Pairs] : through;
        c[i] = {join(_mm_sub_pd(a.b1, a.a1), _mm_sub_pd(b.b1, b.a1)), join(_mm_sub_pd(a.b2, a.a2), _mm_sub_pd(b.b2, b.a2)),
                join(a.a1, b.a1), join(a.a2, b.a2)};
        s1[i] = join(a.s1, b.s1);
        s2[i] = join(a.s2, b.s2);
        y[i] = _mm256_setzero_pd();
        index[i] = _mm256_setr_pd(i, i, i + Pairs, i + Pairs);
    }
    constexpr int last = 2 * Pairs - 1;
    for (int t = 0; t < last; ++t)
        step4<Pairs, Lanes::started>(c, s1, s2, y, index, _mm256_castpd128_pd256(in.get(t)), t, frames);
    for (int t = last; t < frames; ++t) {
        step4<Pairs, Lanes::all>(c, s1, s2, y, index, _mm256_castpd128_pd256(in.get(t)), t, frames);
        out.put(t - last, _mm256_extractf128_pd(y[Pairs - 1], 1));
    }
    for (int t = frames; t < frames + last; ++t) {
        step4<Pairs, Lanes::running>(c, s1, s2, y, index, _mm256_setzero_pd(), t, frames);
        out.put(t - last, _mm256_extractf128_pd(y[Pairs - 1], 1));
    }
#pragma GCC unroll 8
    for (int i = 0; i < Pairs; ++i) {
        q[i].s1 = _mm256_castpd256_pd128(s1[i]);
        q[i].s2 = _mm256_castpd256_pd128(s2[i]);
        if (i + Pairs < count) {
            q[i + Pairs].s1 = _mm256_extractf128_pd(s1[i], 1);
            q[i + Pairs].s2 = _mm256_extractf128_pd(s2[i], 1);
        }
    }
}

// The whole group with AVX2 and FMA, its sections' b0 taken out.
template <class In, class Out> bool staggeredWide(Section2* q, int count, In in, Out out, int frames) noexcept {
    switch ((count + 1) / 2) {
    case 1: staggered4<1>(q, count, in, out, frames); return true;
    case 2: staggered4<2>(q, count, in, out, frames); return true;
    case 3: staggered4<3>(q, count, in, out, frames); return true;
    case 4: staggered4<4>(q, count, in, out, frames); return true;
    default: return false;
    }
}

// One group of `count` (at most kGroup) sections over `frames` frames from `in` to `out`, which may be the
// same place: the stagger fills, runs and drains (`wide`: in vectors of four, each section's b0 taken out;
// else filling and draining section by section).
template <class In, class Out> void runGroup(Section2* q, int count, In in, Out out, int frames, bool wide) noexcept {
    if (frames <= count) {
        // Too short for the stagger to fill: each sample up the whole group.
        for (int n = 0; n < frames; ++n) {
            __m128d v = in.get(n);
            for (int k = 0; k < count; ++k)
                v = step2(q[k], v);
            out.put(n, v);
        }
        return;
    }
    if (wide && staggeredWide(q, count, in, out, frames)) return;
    // Fill: section k takes samples 0 .. count-2-k, each fed by the section before it.
    alignas(16) __m128d latest[kGroup], pass[kGroup];
    for (int n = 0; n + 1 < count; ++n)
        pass[n] = in.get(n);
    for (int k = 0; k + 1 < count; ++k) {
        for (int n = 0; n + k + 1 < count; ++n)
            pass[n] = step2(q[k], pass[n]);
        latest[k] = pass[count - 2 - k];
    }
    latest[count - 1] = _mm_setzero_pd();
    const int last = count - 1;
    staggered2(q, latest, count, in, out, last, frames);
    // Drain: section k still owes samples frames-k .. frames-1, fed by what the section before it gave.
    for (int k = 1; k < count; ++k) {
        std::memmove(&pass[1], &pass[0], sizeof(__m128d) * static_cast<std::size_t>(k - 1));
        pass[0] = latest[k - 1];
        for (int n = 0; n < k; ++n)
            pass[n] = step2(q[k], pass[n]);
    }
    for (int n = 0; n < last; ++n)
        out.put(frames - last + n, pass[n]);
}

// Left and right side by side in double, four frames at a time (AVX2); returns the frames done.
__attribute__((target("avx2,fma"))) int toDoublesWide(const float* l, const float* r, __m128d* to, int n) noexcept {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d l4 = _mm256_cvtps_pd(_mm_loadu_ps(l + i)), r4 = _mm256_cvtps_pd(_mm_loadu_ps(r + i));
        const __m256d even = _mm256_unpacklo_pd(l4, r4), odd = _mm256_unpackhi_pd(l4, r4); // frames 0 2, 1 3
        _mm256_store_pd(reinterpret_cast<double*>(to + i), _mm256_permute2f128_pd(even, odd, 0x20));
        _mm256_store_pd(reinterpret_cast<double*>(to + i + 2), _mm256_permute2f128_pd(even, odd, 0x31));
    }
    return i;
}

// Back to the channels times `gain`, four frames at a time (AVX2); returns the frames done.
__attribute__((target("avx2,fma"))) int toFloatsWide(const __m128d* from, double gain, float* l, float* r,
                                                     int n) noexcept {
    const __m256d g = _mm256_set1_pd(gain);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_mul_pd(_mm256_load_pd(reinterpret_cast<const double*>(from + i)), g);
        const __m256d b = _mm256_mul_pd(_mm256_load_pd(reinterpret_cast<const double*>(from + i + 2)), g);
        const __m256d even = _mm256_permute2f128_pd(a, b, 0x20), odd = _mm256_permute2f128_pd(a, b, 0x31);
        _mm_storeu_ps(l + i, _mm256_cvtpd_ps(_mm256_unpacklo_pd(even, odd)));
        _mm_storeu_ps(r + i, _mm256_cvtpd_ps(_mm256_unpackhi_pd(even, odd)));
    }
    return i;
}

} // namespace

void runStereoCascade(const StereoSection* sections, int count, float* left, float* right, int frames,
                      double gain) noexcept {
    if (count <= 0 || frames <= 0) return;
    count = std::min(count, kMaxCascadeSections);
    std::array<Section2, kMaxCascadeSections> q;
    for (int k = 0; k < count; ++k) {
        const StereoSection& s = sections[k];
        const BiquadCoefficients& c = *s.coefficients;
        q[k] = {_mm_set1_pd(c.b0),
                _mm_set1_pd(c.b1),
                _mm_set1_pd(c.b2),
                _mm_set1_pd(c.a1),
                _mm_set1_pd(c.a2),
                _mm_set_pd(s.right[0], s.left[0]),
                _mm_set_pd(s.right[1], s.left[1])};
    }
    // With AVX2 and FMA each section runs with b0 taken out: its input and output, hence its states, are
    // divided by the b0 of it and of every section before it, and the product of all goes on with the gain.
    // Not where that product could leave the range of a double.
    std::array<double, kMaxCascadeSections> scale;
    bool wide = hasAvx2Fma();
    double product = 1;
    for (int k = 0; k < count && wide; ++k) {
        const double b0 = sections[k].coefficients->b0;
        product *= b0;
        scale[static_cast<std::size_t>(k)] = product;
        wide = std::isfinite(b0) && std::abs(b0) >= 1e-30 && std::abs(b0) <= 1e30 && std::abs(product) >= 1e-200 &&
               std::abs(product) <= 1e200;
    }
    if (wide) {
        for (int k = 0; k < count; ++k) {
            Section2& s = q[static_cast<std::size_t>(k)];
            const __m128d by = _mm_set1_pd(scale[static_cast<std::size_t>(k)]);
            s.b1 = _mm_div_pd(s.b1, s.b0);
            s.b2 = _mm_div_pd(s.b2, s.b0);
            s.b0 = _mm_set1_pd(1);
            s.s1 = _mm_div_pd(s.s1, by);
            s.s2 = _mm_div_pd(s.s2, by);
        }
        gain *= product;
    }
    // Over each stretch: the channels into doubles, left and right side by side, every group over them in
    // turn, and the doubles back times the gain.
    alignas(32) __m128d between[kStretch];
    const Doubles held{between};
    const __m128d g = _mm_set1_pd(gain);
    for (int at = 0; at < frames; at += kStretch) {
        const int n = std::min(kStretch, frames - at);
        const float* l = left + at;
        const float* r = right + at;
        int i = wide ? toDoublesWide(l, r, between, n) : 0;
        for (; i + 4 <= n; i += 4) {
            const __m128d l01 = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + i))));
            const __m128d r01 = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + i))));
            const __m128d l23 =
                _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + i + 2))));
            const __m128d r23 =
                _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + i + 2))));
            between[i] = _mm_unpacklo_pd(l01, r01);
            between[i + 1] = _mm_unpackhi_pd(l01, r01);
            between[i + 2] = _mm_unpacklo_pd(l23, r23);
            between[i + 3] = _mm_unpackhi_pd(l23, r23);
        }
        for (; i < n; ++i)
            between[i] = _mm_set_pd(double(r[i]), double(l[i]));
        for (int first = 0; first < count; first += kGroup)
            runGroup(q.data() + first, std::min(kGroup, count - first), held, held, n, wide);
        float* lo = left + at;
        float* ro = right + at;
        for (i = wide ? toFloatsWide(between, gain, lo, ro, n) : 0; i + 2 <= n; i += 2) {
            const __m128d a = _mm_mul_pd(between[i], g), b = _mm_mul_pd(between[i + 1], g);
            const __m128 ls = _mm_cvtpd_ps(_mm_unpacklo_pd(a, b)), rs = _mm_cvtpd_ps(_mm_unpackhi_pd(a, b));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(lo + i), _mm_castps_si128(ls));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(ro + i), _mm_castps_si128(rs));
        }
        for (; i < n; ++i) {
            const __m128d v = _mm_mul_pd(between[i], g);
            lo[i] = static_cast<float>(_mm_cvtsd_f64(v));
            ro[i] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
        }
    }
    for (int k = 0; k < count; ++k) {
        if (wide) {
            const __m128d by = _mm_set1_pd(scale[static_cast<std::size_t>(k)]);
            q[k].s1 = _mm_mul_pd(q[k].s1, by);
            q[k].s2 = _mm_mul_pd(q[k].s2, by);
        }
        const StereoSection& s = sections[k];
        _mm_storel_pd(&s.left[0], q[k].s1);
        _mm_storeh_pd(&s.right[0], q[k].s1);
        _mm_storel_pd(&s.left[1], q[k].s2);
        _mm_storeh_pd(&s.right[1], q[k].s2);
    }
}

void detail::useTwoLaneCascade(bool on) { gTwoLanesOnly.store(on, std::memory_order_relaxed); }

} // namespace qv::audio
