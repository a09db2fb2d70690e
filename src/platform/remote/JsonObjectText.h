#pragma once
// A flat JSON object written straight to compact text, byte for byte as RemoteResponse::jsonText writes
// the same object from a tree: members in the order added (the tree writes its keys sorted, so callers
// add them sorted), strings escaped as the tree escapes them, and "{}" for the whole object when a text is
// not UTF-8. For the replies a companion asks for in bursts, which need no tree. Any thread.
#include <string>
#include <string_view>

namespace qv::remote {

class JsonObjectText {
public:
    JsonObjectText() { out_.reserve(96); }
    JsonObjectText& string(std::string_view key, std::string_view text);
    JsonObjectText& boolean(std::string_view key, bool value);
    /// The object's text; the writer is spent.
    std::string take();

private:
    void key(std::string_view key);
    void quoted(std::string_view text);

    std::string out_{"{"};
    bool failed_ = false;
};

} // namespace qv::remote
