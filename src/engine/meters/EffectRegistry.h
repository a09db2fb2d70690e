#pragma once
// The in-process effect registry: our own effect stages registered under a component description
// (type, subtype, manufacturer as four-character codes) with a factory, so that a graph node is made
// by naming the description rather than the class. One registry per process.
//
// Threads: any non-render thread; registration and look-ups are serialised by the registry's mutex.
// The render thread never touches it (it only runs the stages the nodes host).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/EffectNode.h"
#include "platform/audio/EffectProcessor.h"

namespace qv {

/// The bytes of the string's first four UTF-8 bytes packed into 32 bits, first byte most significant
/// ("cDyn" is 0x6344796E); fewer bytes pack fewer (an empty string gives 0).
constexpr std::uint32_t fourCC(std::string_view code) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < code.size() && i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(code[i]);
    return value;
}

/// Names a kind of effect. Two descriptions name the same effect when type, subtype and manufacturer
/// are equal; the flags are carried along for completeness and not matched.
struct EffectComponentDescription {
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;

    bool names(const EffectComponentDescription& other) const {
        return componentType == other.componentType && componentSubType == other.componentSubType &&
               componentManufacturer == other.componentManufacturer;
    }
};

/// The type code of an in-place effect stage.
inline constexpr std::uint32_t kEffectComponentType = fourCC("aufx");

class EffectRegistry {
public:
    /// Makes a fresh, independent stage; null when it cannot.
    using Factory = std::function<std::shared_ptr<audio::EffectProcessor>()>;

    struct Registration {
        EffectComponentDescription description;
        std::string name;
        std::uint32_t version = 0;
    };

    /// The process's registry.
    static EffectRegistry& shared();

    /// Registers a factory under a description. False (and nothing changes) when the description is
    /// already registered or the factory is empty.
    bool registerEffect(const EffectComponentDescription& description, std::string name, std::uint32_t version,
                        Factory factory);
    bool isRegistered(const EffectComponentDescription& description) const;
    std::optional<Registration> registration(const EffectComponentDescription& description) const;

    /// A new stage of the registered kind; null for an unknown description or a failing factory.
    std::shared_ptr<audio::EffectProcessor> instantiate(const EffectComponentDescription& description) const;
    /// A graph node hosting a new stage of the registered kind (not attached); null as for instantiate.
    std::shared_ptr<audio::EffectNode> makeNode(const EffectComponentDescription& description) const;

private:
    struct Entry {
        Registration registration;
        Factory factory;
    };
    const Entry* find(const EffectComponentDescription& description) const; // with mutex_ held

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace qv
