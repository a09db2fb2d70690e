// Fuzz target of the show decoder: any text as a show document, and as the settings store's copy of
// one. What decodes must write back and read back to the same show; nothing may crash or grow without
// bound.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto dates : {json::DateStyle::iso8601, json::DateStyle::referenceSeconds}) {
        const auto decoded = json::decodeText<ShowSet>(text, dates);
        if (!decoded) continue;
        const auto written = dates == json::DateStyle::iso8601 ? json::encodePretty(*decoded.value)
                                                               : json::encodeCompact(*decoded.value);
        if (!written) continue; // text that cannot be written as it is (not UTF-8) fails with its path
        const auto again = json::decodeText<ShowSet>(*written.text, dates);
        if (!again || !(*again.value == *decoded.value)) std::abort();
    }
    return 0;
}
