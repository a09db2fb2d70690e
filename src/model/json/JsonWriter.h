#pragma once
// The one JSON writer of the records: text written straight into one growing buffer, no tree in between,
// in the forms of nlohmann::json's dump (pretty: "key": value, two blanks a level, "{}" and "[]" when empty;
// compact: no blanks; numbers in the library's own shortest form), so a document reads byte for byte as
// a dump of the same values would. The writer puts down what it is given, in that order: ObjectWriter
// (JsonCodec.h) is what sorts a record's keys. Any thread; one writer per document.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

/// Byte order, as the keys of a std::map<std::string, ...> go; keys are short and part within a few bytes,
/// sooner than a call to compare them would return.
inline bool keyBefore(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

/// Whether a byte needs an escape in a JSON text: the quote, the backslash and the control characters.
constexpr bool needsEscape(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; }

/// The form a document writes the media paths of its records in: the text to write instead of `stored`, or
/// nothing to write it as stored. A save into a project gives the project's forms (relative for the files
/// inside it) this way, while the show itself keeps its own.
using PathForm = std::function<std::optional<std::string>(const std::string& stored)>;

/// Memory a document's text is written into and kept in from one document to the next: saving the same
/// large show again writes into pages already in place instead of having the kernel zero 45 MB afresh.
/// A buffer far larger than the next document expects is given back before that one is written. One
/// thread at a time.
class TextBuffer {
public:
    /// The last document written into it (empty after a failed one).
    std::string_view text() const { return {bytes_.data(), length_}; }
    std::size_t capacity() const { return bytes_.capacity(); }
    /// Gives the memory back.
    void release() {
        std::string().swap(bytes_);
        length_ = 0;
    }

private:
    friend class Writer;
    std::string bytes_; // filled once up to its size; the text is its first length_ bytes
    std::size_t length_ = 0;
};

class Writer {
public:
    enum class Style { pretty, compact };
    explicit Writer(Style style);
    /// Writes into `into`, over its last text; finish() makes the new one its text.
    Writer(Style style, TextBuffer& into);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// Room for `bytes` more without growing (a large document reserves its size up front).
    void expect(std::size_t bytes);

    void beginObject();
    /// A member's key (UTF-8 text); its value follows.
    void key(std::string_view k);
    /// A key of the program's own (a record's field name), which needs no escape.
    void plainKey(std::string_view k);
    void endObject();
    void beginArray();
    void endArray();

    void boolean(bool v);
    void integer(std::int64_t v);
    void unsignedInteger(std::uint64_t v);
    /// A finite double, in the shortest text that reads back to it ("0.35", "12.0", "1e-05").
    void number(double v);
    /// A finite float as the double its own shortest text reads as: 0.35f is written "0.35".
    void number(float v);
    /// UTF-8 text (the caller has checked it), quoted, with the escapes JSON needs.
    void string(std::string_view v);
    /// Text that needs no escape (a UUID, an enumeration's raw value), quoted.
    void plainString(std::string_view v);

    /// Bytes written so far: a place to go back to with rewindObject.
    std::size_t written() const { return static_cast<std::size_t>(at_ - buffer_->data()); }
    /// Drops what was written since `mark`, taken just after beginObject(), of the object still open:
    /// it is then empty again.
    void rewindObject(std::size_t mark) {
        at_ = buffer_->data() + mark;
        open_.back().empty = true;
        afterKey_ = false;
    }

    /// The form media paths are written in (not owned; it outlives the writing); none: as stored.
    void setPathForm(const PathForm* form) { pathForm_ = form && *form ? form : nullptr; }
    /// The path to write for a record's stored media path: the form's answer, else `stored` itself.
    const std::optional<std::string>& mediaPath(const std::optional<std::string>& stored,
                                                std::optional<std::string>& scratch) const {
        if (!pathForm_ || !stored || stored->empty()) return stored;
        scratch = (*pathForm_)(*stored);
        return scratch ? scratch : stored;
    }

    /// The text written so far, handed over; the writer is then empty. Not for a writer into a TextBuffer.
    std::string take();
    /// A writer into a TextBuffer: what was written becomes the buffer's text.
    void finish();

    /// What ObjectWriter keeps while a record gives its fields: one member to write once the record's keys
    /// are sorted. The fields of the records being written wait on one stack.
    struct Field {
        std::string_view key;
        const void* value;
        void (*write)(Writer&, const void*);
    };
    std::size_t fieldCount() const { return fieldCount_; }
    const Field& field(std::size_t i) const { return fields_[i]; }
    void addField(Field f) {
        if (fieldCount_ == fieldCapacity_) growFields();
        fields_[fieldCount_++] = f;
    }
    void dropFields(std::size_t from) { fieldCount_ = from; }
    /// The order to write fields [from, fieldCount()) in: their indices from `from`, keys ascending, a key
    /// given twice written once with its last value; nothing when they are in that order already. Valid
    /// until the next call.
    const std::vector<std::uint32_t>* sortedOrder(std::size_t from);

private:
    struct Container {
        bool array;
        bool empty;
    };
    class OrderCache;

    void beforeValue();
    void separator();
    void reserveMore(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    }
    void grow(std::size_t n);
    void put(char c) { *at_++ = c; }
    void put(const char* s, std::size_t n);
    void indent(std::size_t depth);
    void quoted(std::string_view text);
    void shortestDouble(double v);
    struct NumberCache;
    struct NumberSlot;
    /// The two cache slots of a number, or nothing while the document has written too few to want a cache.
    NumberSlot* numberSlots(bool isFloat, std::uint64_t bits);
    template <class Compute> void cachedNumber(bool isFloat, std::uint64_t bits, Compute&& compute);

    Style style_;
    const PathForm* pathForm_ = nullptr;
    std::string own_;
    std::string* buffer_ = &own_; // own_, or the bytes of the TextBuffer written into
    TextBuffer* into_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
    std::vector<Container> open_;
    bool afterKey_ = false;
    void growFields();
    std::unique_ptr<Field[]> fields_;
    std::size_t fieldCount_ = 0, fieldCapacity_ = 0;
    std::vector<std::uint32_t> order_;
    std::unique_ptr<OrderCache> orders_;
    std::unique_ptr<NumberCache> numbers_;
    std::size_t uncachedNumbers_ = 0;
    static constexpr std::size_t kNumbersBeforeCache = 256;
};

} // namespace qv::json
