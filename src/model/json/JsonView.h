#pragma once
// A look at one value of a JSON document, whichever reader holds it: a tree of the JSON library (a document
// built in memory, or a text only the tree parser takes) or the flat tape the fast reader makes of a text
// (JsonDocument.h). The record codecs read through it, so one decode serves both. Cheap to copy; valid
// while its document lives. Any thread, one at a time per document.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

/// The fast reader's form of a text: one 64-bit word a value (two for a number, an opening and a closing
/// word for a container), the kind in the top byte; strings are kept apart, each its 32-bit length and
/// bytes. A container's opening word holds the place just past its closing word in its low 32 bits and
/// the count of its elements (members, for an object) above, up to 0xFFFFFF.
struct JsonTape {
    const std::uint64_t* words = nullptr;
    const char* strings = nullptr;
    /// Trees made of parts of it for readers that want a tree (JsonView::tree), kept while it lives.
    mutable std::vector<std::unique_ptr<const nlohmann::json>> trees;
};

class JsonView {
public:
    /// A tree is read wherever a view is asked for.
    JsonView(const nlohmann::json& tree) : tree_(&tree) {}
    JsonView(const JsonTape& tape, std::size_t at) : tape_(&tape), at_(at) {}

    /// Whether the value is in a tree (rather than on a tape).
    bool onTree() const { return tree_ != nullptr; }

    bool is_null() const { return tree_ ? tree_->is_null() : kind() == 'n'; }
    bool is_boolean() const { return tree_ ? tree_->is_boolean() : kind() == 't' || kind() == 'f'; }
    bool is_number() const { return tree_ ? tree_->is_number() : kind() == 'l' || kind() == 'u' || kind() == 'd'; }
    bool is_number_integer() const { return tree_ ? tree_->is_number_integer() : kind() == 'l' || kind() == 'u'; }
    /// An integer of no sign: the tape keeps one that fits 64 signed bits as signed, whatever its sign.
    bool is_number_unsigned() const {
        return tree_ ? tree_->is_number_unsigned() : kind() == 'u' || (kind() == 'l' && signedValue() >= 0);
    }
    bool is_number_float() const { return tree_ ? tree_->is_number_float() : kind() == 'd'; }
    bool is_string() const { return tree_ ? tree_->is_string() : kind() == '"'; }
    bool is_array() const { return tree_ ? tree_->is_array() : kind() == '['; }
    bool is_object() const { return tree_ ? tree_->is_object() : kind() == '{'; }

    /// The value as a bool, a 64-bit integer, a double or a string; asked only of a value of that kind
    /// (any number for a number).
    template <class T> T get() const {
        if (tree_) return tree_->get<T>();
        if constexpr (std::is_same_v<T, bool>) {
            return kind() == 't';
        } else if constexpr (std::is_same_v<T, std::string>) {
            return std::string(text());
        } else {
            switch (kind()) {
            case 'l': return static_cast<T>(signedValue());
            case 'u': return static_cast<T>(next());
            default: {
                double d;
                const std::uint64_t bits = next();
                std::memcpy(&d, &bits, sizeof d);
                return static_cast<T>(d);
            }
            }
        }
    }
    /// A string's bytes.
    std::string_view text() const {
        if (tree_) return tree_->get_ref<const std::string&>();
        const char* s = tape_->strings + (word() & kPayload);
        std::uint32_t n;
        std::memcpy(&n, s, sizeof n);
        return {s + sizeof n, n};
    }

    /// The elements of an array or the members of an object.
    std::size_t size() const;

    /// An array's elements.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JsonView;
        using difference_type = std::ptrdiff_t;
        using reference = JsonView;
        using pointer = void;
        JsonView operator*() const { return tape_ ? JsonView(*tape_, at_) : JsonView(*tree_); }
        Iterator& operator++() {
            if (tape_)
                at_ = JsonView(*tape_, at_).past();
            else
                ++tree_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return tape_ ? at_ == o.at_ : tree_ == o.tree_; }

    private:
        friend class JsonView;
        nlohmann::json::const_iterator tree_;
        const JsonTape* tape_ = nullptr;
        std::size_t at_ = 0;
    };
    Iterator begin() const;
    Iterator end() const;

    /// The object's member under `key` (the last, when a text gives a key twice), null or not.
    std::optional<JsonView> find(std::string_view key) const;

    /// Calls `f(key, value)` for each member of an object, in the document's order (a tree's: its keys').
    template <class F> void forEachMember(F&& f) const {
        if (tree_) {
            for (auto it = tree_->begin(); it != tree_->end(); ++it)
                f(std::string_view(it.key()), JsonView(it.value()));
            return;
        }
        for (std::size_t at = at_ + 1, end = past() - 1; at < end;) {
            const JsonView key(*tape_, at);
            const JsonView value(*tape_, at + 1);
            f(key.text(), value);
            at = value.past();
        }
    }

    /// The value as a tree: the tree itself, or one made of this part of the tape and kept with it.
    const nlohmann::json& tree() const;
    /// The value as the tree library writes it, compactly (for messages).
    std::string dump() const { return tree().dump(); }

    /// The words of the tape the value takes (none, in a tree): a measure of the work of reading it.
    std::size_t tapeWords() const { return tree_ ? 0 : past() - at_; }

    /// The value at another place of the same tape.
    JsonView at(std::size_t place) const { return JsonView(*tape_, place); }

private:
    friend class ObjectReader;
    static constexpr std::uint64_t kPayload = 0x00FF'FFFF'FFFF'FFFF;
    std::uint64_t word() const { return tape_->words[at_]; }
    char kind() const { return static_cast<char>(word() >> 56); }
    std::uint64_t next() const { return tape_->words[at_ + 1]; }
    std::int64_t signedValue() const { return static_cast<std::int64_t>(next()); }
    /// The place on the tape just past this value.
    std::size_t past() const {
        switch (kind()) {
        case '[':
        case '{': return static_cast<std::uint32_t>(word());
        case 'l':
        case 'u':
        case 'd': return at_ + 2;
        default: return at_ + 1;
        }
    }

    const nlohmann::json* tree_ = nullptr;
    const JsonTape* tape_ = nullptr;
    std::size_t at_ = 0;
};

} // namespace qv::json
