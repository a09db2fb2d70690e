#pragma once
// A JSON text read at once by the fast reader (simdjson) into a flat tape, for the codecs to read through
// JsonView: a large show's text in a fraction of the time its tree would take. It takes only what the
// bounded tree parser (platform/core/BoundedJson.h) accepts, with the same values; anything else (text
// that is not JSON, or near a bound) it leaves to that parser, whose refusals say why in their own words.
// Any thread.
#include "model/json/JsonView.h"
#include "platform/core/BoundedJson.h"

#include <memory>
#include <optional>
#include <string_view>

namespace qv::json {

class JsonDocument {
public:
    /// The document of `text`, or nothing when the tree parser is to read it (or refuse it). `readablePast`:
    /// the bytes after the text that may be read (a string's spare room): with enough, no copy is made.
    static std::optional<JsonDocument> read(std::string_view text, std::size_t readablePast = 0,
                                            const JsonBounds& bounds = {});

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    JsonView root() const { return JsonView(*tape_, 1); }

private:
    struct Parsed;
    explicit JsonDocument(std::unique_ptr<Parsed> parsed);

    std::unique_ptr<Parsed> parsed_;
    const JsonTape* tape_ = nullptr; // in parsed_, where a move leaves it
};

} // namespace qv::json
