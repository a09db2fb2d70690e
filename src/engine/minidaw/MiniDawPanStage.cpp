/*
 * Multiplies a stereo block in place by left and right pan gains. The setter computes the gains
 * and publishes them to the mailbox; process takes them, glides from the last gains reached and
 * stores the new ones for the next block.
 */
#include "engine/minidaw/MiniDawPanStage.h"

namespace qv::minidaw {

MiniDawPanStage::MiniDawPanStage() : mail_(panGains(0)), current_(panGains(0)) {}

void MiniDawPanStage::setPan(double pan) {
    const double p = clampPan(pan);
    pan_.store(p, std::memory_order_relaxed);
    mail_.publish(panGains(p));
}

audio::RetiredState MiniDawPanStage::prepare(double, int, int) { return {}; }

void MiniDawPanStage::reset() { fresh_ = true; }

void MiniDawPanStage::process(float* const* channels, int channelCount, int frames) noexcept {
    StereoGains target = current_;
    if (const StereoGains* next = mail_.take())
        target = *next;
    if (channelCount < 2 || frames <= 0) {
        // Without two channels nothing is scaled, but the gains just taken from the mailbox must
        // be kept for later blocks.
        current_ = target;
        return;
    }
    // A new pan glides across the block; the first block after a reset starts where it should be.
    const StereoGains from = fresh_ ? target : current_;
    fresh_ = false;
    const float step = 1.0f / static_cast<float>(frames);
    float* l = channels[0];
    float* r = channels[1];
    if (from.left == target.left && from.right == target.right) {
        for (int i = 0; i < frames; ++i) {
            l[i] *= target.left;
            r[i] *= target.right;
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            // Counting from i + 1 ends on the target: four frames use 0.25, 0.5, 0.75 and 1.
            const float k = static_cast<float>(i + 1) * step;
            l[i] *= from.left + (target.left - from.left) * k;
            r[i] *= from.right + (target.right - from.right) * k;
        }
    }
    current_ = target;
}

} // namespace qv::minidaw
