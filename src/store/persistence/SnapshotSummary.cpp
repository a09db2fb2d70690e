/*
 * Summarises a snapshot by streaming its JSON through a handler that keeps only the top-level
 * "meta" object and a count of steps. Outside "meta" the handler tracks the open containers and
 * their current keys, which tells it where a value sits; from the opening of "meta" to its close,
 * events go to a tree builder instead. The file must pass the size limit before it is read, and
 * the record is decoded only after the whole text has parsed.
 */
#include "store/persistence/SnapshotSummary.h"

#include <nlohmann/json.hpp>

#include <string>
#include <system_error>
#include <vector>

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"

namespace qv::persistence {

namespace {

using Json = nlohmann::json;

/// Builds the top-level "meta" object as a tree, counts the elements of every show.stacks[].steps array
/// and lets everything else go by.
class SummarySax {
public:
    bool null() { return value([&] { return meta_->null(); }); }
    bool boolean(bool v) { return value([&] { return meta_->boolean(v); }); }
    bool number_integer(Json::number_integer_t v) { return value([&] { return meta_->number_integer(v); }); }
    bool number_unsigned(Json::number_unsigned_t v) { return value([&] { return meta_->number_unsigned(v); }); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return value([&] { return meta_->number_float(v, s); });
    }
    bool string(Json::string_t& v) { return value([&] { return meta_->string(v); }); }
    bool binary(Json::binary_t& v) { return value([&] { return meta_->binary(v); }); }
    bool key(Json::string_t& k) {
        if (!metaOpen_.empty()) return meta_->key(k);
        // Each new key overwrites the last one, so the keys of the open frames spell the path to
        // the value that comes next.
        frames_.back().key = k;
        return true;
    }
    bool start_object(std::size_t n) { return open(false, n); }
    bool start_array(std::size_t n) { return open(true, n); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Returning false makes sax_parse fail, so malformed text gives no summary.
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&) { return false; }

    const std::optional<Json>& meta() const { return metaTree_; }
    bool sawShow() const { return sawShow_; }
    std::int64_t steps() const { return steps_; }

private:
    struct Frame {
        bool array = false;
        std::string key; // of the member being read, in an object
    };

    template <class Forward> bool value(Forward&& forward) {
        if (!metaOpen_.empty()) return forward();
        countIfStep();
        return true;
    }

    bool open(bool array, std::size_t n) {
        if (metaOpen_.empty()) {
            // Counted before the new frame is pushed, because countIfStep looks at the containers
            // around the value.
            countIfStep();
            const bool member = frames_.size() == 1 && !frames_[0].array;
            // Only the first "meta" object directly in the root is built; an array of that name,
            // or a later "meta", is walked like other data.
            if (!(member && !array && frames_[0].key == "meta" && !metaTree_)) {
                if (member && !array && frames_[0].key == "show") sawShow_ = true;
                frames_.push_back({array, {}});
                return true;
            }
            metaTree_.emplace();
            // The builder keeps a reference to the tree, so the tree must exist first and stay in
            // place. False makes it report errors by its result instead of throwing.
            meta_.emplace(*metaTree_, false);
        }
        // The record's own opening is pushed too, so the list empties exactly when "meta" closes
        // and frames_ takes over again.
        metaOpen_.push_back(array);
        return array ? meta_->start_array(n) : meta_->start_object(n);
    }

    bool close() {
        if (metaOpen_.empty()) {
            frames_.pop_back();
            return true;
        }
        const bool array = metaOpen_.back();
        metaOpen_.pop_back();
        return array ? meta_->end_array() : meta_->end_object();
    }

    // A value directly inside show.stacks[i].steps is one step.
    void countIfStep() {
        // The five frames are the root, show, the stacks array, one stack and its steps array.
        // Values deeper inside a step have more frames and are not counted.
        if (frames_.size() == 5 && frames_[4].array && frames_[3].key == "steps" && frames_[2].array &&
            frames_[1].key == "stacks" && frames_[0].key == "show")
            ++steps_;
    }

    std::vector<Frame> frames_;
    std::optional<Json> metaTree_;
    std::optional<nlohmann::detail::json_sax_dom_parser<Json>> meta_;
    std::vector<bool> metaOpen_; // the containers of the record being built: true for an array
    bool sawShow_ = false;
    std::int64_t steps_ = 0;
};

} // namespace

std::optional<SnapshotSummary> SnapshotSummary::read(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before reading, so an oversized file is never loaded into memory.
    if (ec || size > JsonBounds{}.maxBytes) return std::nullopt;
    std::string bytes;
    if (!readWholeFile(file, bytes)) return std::nullopt;
    SummarySax sax;
    // "show" must be an object: a null or an array there counts as no show.
    if (!Json::sax_parse(bytes, &sax) || !sax.meta() || !sax.sawShow()) return std::nullopt;
    auto meta = json::decodeJson<ProjectDraft::Meta>(*sax.meta());
    if (!meta.value) return std::nullopt;
    return SnapshotSummary{std::move(*meta.value), sax.steps()};
}

} // namespace qv::persistence
