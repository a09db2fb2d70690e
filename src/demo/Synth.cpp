/*
 * Supplies the recycled memory, envelopes and in-place effects that sounds are built from. A
 * Buffer takes two zeroed planes from the pool installed on its thread and hands them back when
 * destroyed; with no pool it uses plain vectors. The envelopes depend on time alone, while reverb,
 * echo and highPass start from silence at each call and walk the samples once in order, so a tail
 * is cut where the buffer ends. finish belongs last, because it measures the level that all
 * earlier steps have left.
 */
#include "demo/Synth.h"

#include <array>

namespace qv::synth {

// Only the fractional turn counts: -0.25 becomes 0.75, lands on entry 3072 and gives -1. The table
// holds one entry more than kSize so that cell 4095 still has a right-hand neighbour to
// interpolate towards.
double sineOfCycles(double cycles) {
    constexpr int kSize = 4096;
    static const std::array<double, kSize + 1> table = [] {
        std::array<double, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i)
            t[std::size_t(i)] = std::sin(kTwoPi * i / kSize);
        return t;
    }();
    const double x = (cycles - std::floor(cycles)) * kSize;
    const auto i = std::size_t(x);
    const double frac = x - double(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}

namespace {
thread_local PlanePool* tPool = nullptr;
} // namespace

// Pools nest: each remembers the one it replaces and puts it back when destroyed, so they must go
// in reverse order, on the thread that made them.
PlanePool::PlanePool() : previous_(tPool) { tPool = this; }
PlanePool::~PlanePool() { tPool = previous_; }

std::vector<float> PlanePool::take(std::size_t frames) {
    std::vector<float> plane;
    // The spare with the most room, so long planes keep going to long sounds.
    auto best = std::max_element(spare_.begin(), spare_.end(),
                                 [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (best != spare_.end()) {
        plane = std::move(*best);
        spare_.erase(best);
    }
    // Keeps the recycled capacity but clears old samples, which matters because recipes add into a
    // buffer rather than overwrite it.
    plane.assign(frames, 0.f);
    return plane;
}

void PlanePool::give(std::vector<float>&& plane) {
    // At most 12 spares are held; a plane beyond that stays with the caller and is freed there.
    // The capacity test skips planes with no memory, such as those moved out by planes().
    if (plane.capacity() > 0 && spare_.size() < 12) spare_.push_back(std::move(plane));
}

Buffer::Buffer(double seconds)
    : l_(tPool ? tPool->take(framesOf(seconds)) : std::vector<float>(framesOf(seconds), 0.f)),
      r_(tPool ? tPool->take(l_.size()) : std::vector<float>(l_.size(), 0.f)) {}

Buffer::~Buffer() {
    if (!tPool) return;
    tPool->give(std::move(l_));
    tPool->give(std::move(r_));
}

void Buffer::mix(const Buffer& other, std::size_t at, double gain) {
    for (std::size_t i = 0; i < other.frames() && at + i < frames(); ++i) {
        l_[at + i] += float(other.l_[i] * gain);
        r_[at + i] += float(other.r_[i] * gain);
    }
}

void Buffer::scale(double gain) {
    for (std::size_t i = 0; i < frames(); ++i) {
        l_[i] = float(l_[i] * gain);
        r_[i] = float(r_[i] * gain);
    }
}

double gate(double t, double start, double end, double attack, double release) {
    if (t < start || t >= end) return 0;
    const double up = attack > 0 ? std::min(1.0, (t - start) / attack) : 1.0;
    const double down = release > 0 ? std::min(1.0, (end - t) / release) : 1.0;
    // The smaller ramp wins, so a short gate never reaches 1: with gate, attack and release all
    // 0.1 s long, the top is 0.5 at 0.05 s.
    return std::min(up, down);
}

double strike(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

double smooth(double t, double a, double b) {
    if (t <= a) return 0;
    if (t >= b) return 1;
    const double x = (t - a) / (b - a);
    return x * x * (3 - 2 * x);
}

void reverb(Buffer& buffer, double size, double decay, double mix, double damping, double predelay) {
    constexpr int kLines = 8;
    static constexpr std::array<int, kLines> kBase{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const double scaleLen = 0.45 + 1.6 * std::clamp(size, 0.0, 1.0);
    std::array<std::size_t, kLines> len{}, pos{};
    std::array<double, kLines> gain{}, lp{};
    std::size_t total = 0;
    for (int k = 0; k < kLines; ++k) {
        len[k] = std::size_t(kBase[std::size_t(k)] * scaleLen);
        total += len[k];
        // The loss per pass is set so that passes add up to -60 dB after `decay` seconds: a line
        // of 1395 samples with a decay of 1.2 s gets about 0.83.
        gain[k] = std::pow(10.0, -3.0 * double(len[k]) / (std::max(decay, 0.05) * kRate));
    }
    std::vector<float> memory(total, 0.f);
    std::array<float*, kLines> line{};
    for (std::size_t k = 0, offset = 0; k < kLines; offset += len[k], ++k)
        line[k] = memory.data() + offset;
    // Each slot is read before it is written, so the delay equals the ring's size. The extra frame
    // keeps the ring from being empty when the predelay is 0.
    const std::size_t pre = framesOf(predelay) + 1;
    std::vector<float> preL(pre, 0.f), preR(pre, 0.f);
    std::size_t prePos = 0;
    const double damp = std::clamp(damping, 0.0, 0.95);
    const double wet = mix * 0.5;
    float* L = buffer.left();
    float* R = buffer.right();
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        const double inL = preL[prePos] * 0.5, inR = preR[prePos] * 0.5;
        preL[prePos] = L[i];
        preR[prePos] = R[i];
        if (++prePos == pre) prePos = 0;
        double v[kLines];
        for (int k = 0; k < kLines; ++k) {
            const double out = line[k][pos[k]];
            lp[k] = out + damp * (lp[k] - out);
            v[k] = lp[k] * gain[k];
        }
        // Even lines feed the left side and odd lines the right, as the inputs do below; the
        // matrix in between is what carries sound across.
        const double wetL = v[0] + v[2] + v[4] + v[6];
        const double wetR = v[1] + v[3] + v[5] + v[7];
        // Fast Walsh-Hadamard mixing, normalised.
        for (int h = 1; h < kLines; h *= 2)
            for (int a = 0; a < kLines; a += 2 * h)
                for (int b = a; b < a + h; ++b) {
                    const double x = v[b], y = v[b + h];
                    v[b] = x + y;
                    v[b + h] = x - y;
                }
        // With this factor the matrix preserves energy, so the tail fades only through the line
        // gains and the damping.
        constexpr double kNorm = 0.35355339059327373; // 1 / sqrt(8)
        for (int k = 0; k < kLines; ++k) {
            line[k][pos[k]] = float(v[k] * kNorm + ((k & 1) ? inR : inL));
            if (++pos[k] == len[k]) pos[k] = 0;
        }
        L[i] = float(L[i] + wet * wetL);
        R[i] = float(R[i] + wet * wetR);
    }
}

void echo(Buffer& buffer, double delaySeconds, double feedback, double mix, double lowPassHz) {
    const std::size_t d = std::max<std::size_t>(1, framesOf(delaySeconds));
    std::vector<float> lineL(d, 0.f), lineR(d, 0.f);
    OnePole fl, fr;
    fl.set(lowPassHz);
    fr.set(lowPassHz);
    std::size_t p = 0;
    float* L = buffer.left();
    float* R = buffer.right();
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        // Reading before overwriting makes the delay exactly d frames. The weights 0.7 and 0.3 add
        // up to 1, so `feedback` alone sets how much returns.
        const double eL = lineL[p], eR = lineR[p];
        // Cross-fed so repeats alternate sides a little.
        lineL[p] = float(fl.low(L[i] + feedback * (0.7 * eL + 0.3 * eR)));
        lineR[p] = float(fr.low(R[i] + feedback * (0.7 * eR + 0.3 * eL)));
        if (++p == d) p = 0;
        L[i] = float(L[i] + mix * eL);
        R[i] = float(R[i] + mix * eR);
    }
}

void highPass(Buffer& buffer, double hz) {
    Svf l, r;
    l.set(hz, 0.707);
    r.set(hz, 0.707);
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        buffer.left()[i] = float(l.high(buffer.left()[i]));
        buffer.right()[i] = float(r.high(buffer.right()[i]));
    }
}

void fadeEdges(Buffer& buffer, double fadeIn, double fadeOut) {
    const std::size_t n = buffer.frames();
    // In a buffer shorter than both fades they overlap and multiply. A zero-length fade skips its
    // loop, and with it the division.
    const std::size_t in = std::min(n, framesOf(fadeIn));
    const std::size_t out = std::min(n, framesOf(fadeOut));
    for (std::size_t i = 0; i < in; ++i) {
        const double g = double(i) / double(in);
        buffer.left()[i] = float(buffer.left()[i] * g);
        buffer.right()[i] = float(buffer.right()[i] * g);
    }
    for (std::size_t k = 0; k < out; ++k) {
        const std::size_t i = n - 1 - k;
        const double g = double(k) / double(out);
        buffer.left()[i] = float(buffer.left()[i] * g);
        buffer.right()[i] = float(buffer.right()[i] * g);
    }
}

void finish(Buffer& buffer, double loudness, double ceiling) {
    highPass(buffer, 25);
    // A quarter-second fade at the end: a sound cut off while still ringing never ends in a click.
    fadeEdges(buffer, 0.002, 0.25);
    const std::size_t n = buffer.frames();
    double peak = 0;
    for (std::size_t i = 0; i < n; ++i)
        peak = std::max({peak, double(std::abs(buffer.left()[i])), double(std::abs(buffer.right()[i]))});
    if (peak <= 0) return;
    // Loudest 0.4 s window, stepped by 0.1 s: a running sum of squares, no copy of the sound.
    const std::size_t win = std::min(n, framesOf(0.4)), hop = std::max<std::size_t>(1, framesOf(0.1));
    auto energyAt = [&](std::size_t i) {
        return double(buffer.left()[i]) * buffer.left()[i] + double(buffer.right()[i]) * buffer.right()[i];
    };
    double sum = 0, loudest = 0;
    for (std::size_t i = 0; i < win; ++i)
        sum += energyAt(i);
    for (std::size_t start = 0; start + win <= n; start += hop) {
        // The sum covers both channels, hence 2 * win. Rounding in the running sum can leave it
        // slightly below zero, which the square root must not see.
        loudest = std::max(loudest, std::sqrt(std::max(0.0, sum) / double(2 * win)));
        for (std::size_t i = start; i < start + hop && i + win < n; ++i)
            sum += energyAt(i + win) - energyAt(i);
    }
    // The lower of two gains wins: with a peak of 0.5 and a loudest window of 0.1, the defaults
    // allow 1.78 for the ceiling and 1.8 for the loudness, so 1.78 is used.
    double g = ceiling / peak;
    if (loudest > 0) g = std::min(g, loudness / loudest);
    buffer.scale(g);
}

} // namespace qv::synth
