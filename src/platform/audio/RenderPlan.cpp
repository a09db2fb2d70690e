/*
 * Renders the graph by pulling from the root: an entry's render calls its node, the node pulls its
 * inputs through Inputs, and each pull renders another entry, down to nodes that pull nothing.
 * Entries refer to each other by index. An entry writes straight into the block it is given, or
 * into its own planes to be mixed from there, so every entry must be added before allocate() hands
 * those planes out.
 */
#include "platform/audio/RenderPlan.h"

#include <algorithm>
#include <new>

#include "platform/audio/ChannelMix.h"
#include "platform/audio/RenderProbe.h"

namespace qv::audio {

class RenderPlan::Inputs final : public RenderInputs {
public:
    Inputs(RenderPlan& plan, int entry, RenderContext& context) : plan_(plan), entry_(entry), context_(context) {}
    int count() const noexcept override { return int(plan_.entries_[std::size_t(entry_)].inputs.size()); }
    int maxFrames() const noexcept override { return plan_.maxFrames_; }
    void pull(int index, const RenderBlock& into, bool add) noexcept override {
        const auto& inputs = plan_.entries_[std::size_t(entry_)].inputs;
        // A bad index leaves `into` as it was, even without `add`: nothing is cleared.
        if (index < 0 || index >= int(inputs.size())) return;
        plan_.renderEntry(inputs[std::size_t(index)], into, add, context_);
    }

private:
    RenderPlan& plan_;
    int entry_;
    RenderContext& context_;
};

int RenderPlan::add(AudioNode* node, int channels) {
    entries_.push_back(Entry{node, channels, {}, {}});
    return int(entries_.size()) - 1;
}

void RenderPlan::addInput(int entry, int input) { entries_[std::size_t(entry)].inputs.push_back(input); }

// One block of memory holds every plane, maxFrames_ floats apiece: entries of 2 and 1 channels at
// 512 frames take 1536 floats, with planes starting at 0, 512 and 1024.
bool RenderPlan::allocate() {
    std::size_t total = 0;
    for (const Entry& e : entries_)
        total += std::size_t(e.channels) * std::size_t(maxFrames_);
    try {
        storage_.assign(total, 0.0f);
        float* next = storage_.data();
        for (Entry& e : entries_) {
            e.planes.resize(std::size_t(e.channels));
            for (int c = 0; c < e.channels; ++c, next += maxFrames_)
                e.planes[std::size_t(c)] = next;
        }
    } catch (const std::bad_alloc&) {
        // Some entries may have no planes yet, so a plan that failed here must not be rendered.
        return false;
    }
    return true;
}

void RenderPlan::applyCommands(RenderContext& context) const noexcept {
    RenderProbe* probe = RenderProbe::current;
    const std::int64_t t0 = probe ? RenderProbe::now() : 0;
    for (const auto& node : nodes)
        node->applyCommands(context);
    if (probe) probe->commandsNs = RenderProbe::now() - t0;
}

void RenderPlan::render(const RenderBlock& out, RenderContext& context) noexcept {
    probe_ = RenderProbe::current;
    const std::int64_t t0 = probe_ ? RenderProbe::now() : 0;
    if (probe_) probe_->begin(int(entries_.size()));
    if (root_ < 0) {
        for (int c = 0; c < out.channelCount; ++c)
            std::fill(out.channels[c], out.channels[c] + out.frames, 0.0f);
    } else {
        renderEntry(root_, out, false, context);
    }
    if (probe_) probe_->renderNs = RenderProbe::now() - t0;
    probe_ = nullptr;
}

void RenderPlan::renderEntry(int index, const RenderBlock& into, bool add, RenderContext& context) noexcept {
    // An entry past the probe's capacity is not stamped; its own time counts towards the entry
    // that pulled it.
    if (probe_ && index < probe_->entries) {
        renderEntryProbed(index, into, add, context);
    } else {
        renderEntryOnly(index, into, add, context);
    }
}

// The entry's own time is its whole render less what its inputs took (they stamp themselves).
void RenderPlan::renderEntryProbed(int index, const RenderBlock& into, bool add, RenderContext& context) noexcept {
    RenderProbe& probe = *probe_;
    const std::int64_t outer = probe.childNs;
    probe.childNs = 0;
    const std::int64_t t0 = RenderProbe::now();
    renderEntryOnly(index, into, add, context);
    const std::int64_t spent = RenderProbe::now() - t0;
    probe.node[index] = entries_[std::size_t(index)].node;
    // Added up, as an entry pulled twice in a block renders twice. With 10 us spent and 6 us of it
    // in inputs, 4 us are its own, and the puller is charged all 10.
    probe.selfNs[index] += spent - probe.childNs;
    probe.childNs = outer + spent;
}

void RenderPlan::renderEntryOnly(int index, const RenderBlock& into, bool add, RenderContext& context) noexcept {
    Entry& e = entries_[std::size_t(index)];
    Inputs inputs(*this, index, context);
    if (!add && e.channels == into.channelCount) {
        e.node->render(into, inputs, context);
        return;
    }
    // These planes hold maxFrames_ frames, so a longer block would run past them.
    const RenderBlock own{e.planes.data(), e.channels, into.frames, into.sampleTime};
    e.node->render(own, inputs, context);
    // The routes below only add, so old samples must go first; a channel no route reaches stays
    // silent.
    if (!add)
        for (int c = 0; c < into.channelCount; ++c)
            std::fill(into.channels[c], into.channels[c] + into.frames, 0.0f);
    forEachChannelRoute(e.channels, into.channelCount, [&](ChannelRoute r) {
        const float* s = own.channels[r.from];
        float* d = into.channels[r.to];
        if (r.gain == 1.0f) {
            for (int i = 0; i < into.frames; ++i)
                d[i] += s[i];
        } else {
            for (int i = 0; i < into.frames; ++i)
                d[i] += s[i] * r.gain;
        }
    });
}

} // namespace qv::audio
