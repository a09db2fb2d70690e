/*
 * Builds the record kept with a project draft and turns records and shows into JSON text and back.
 * Encoding runs through prettyOrReport and decoding through decodeOrReport; both return an empty
 * optional on failure and put the reason in the caller's error string when one was given. The
 * Codec specialisations at the end fix the stored keys, so a change on the writing side needs its
 * match on the reading side.
 */
#include <memory>

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/OffMainThread.h"
#include "store/persistence/ProjectDraft.h"

namespace qv {

DraftSessionUI DraftSessionUI::capture(const ShowSet& show, bool stacksWorkspace,
                                       const std::optional<Uuid>& activeStackId, std::int64_t stackPlayhead,
                                       const std::optional<Uuid>& selectedStackStepId,
                                       const std::optional<Uuid>& selectedButtonId) {
    auto text = [](const std::optional<Uuid>& id) { return id ? std::optional(id->string()) : std::nullopt; };
    DraftSessionUI s;
    s.workspaceMode = stacksWorkspace ? "stacks" : "board";
    s.activeStackId = text(activeStackId);
    s.stackPlayhead = stackPlayhead;
    s.selectedStackStepId = text(selectedStackStepId);
    s.selectedButtonId = text(selectedButtonId);
    s.selectedGroupIndex = show.selectedGroupIndex;
    // The page is looked up only for a valid group: with 3 groups, index 2 reads the last one,
    // while 3 or -1 gives page 0. The sign is tested first because -1 cast to size_t becomes a
    // huge number.
    const auto g = show.selectedGroupIndex;
    s.selectedPageIndex =
        g >= 0 && std::size_t(g) < show.groups.size() ? show.groups[std::size_t(g)].selectedPageIndex : 0;
    return s;
}

// Leaves appVersion and recoveryLabel at their defaults; writeRecoverySnapshot fills in the label
// later.
DraftMeta DraftMeta::of(const ShowSet& show, const std::optional<std::filesystem::path>& projectPath, bool isDirty,
                        std::optional<Date> lastSavedAt, std::optional<DraftSessionUI> session, Date now) {
    DraftMeta m;
    if (projectPath) m.projectPath = projectPath->string();
    m.projectName = show.name;
    m.isDirty = isDirty;
    m.lastDraftAt = now;
    m.lastSavedAt = lastSavedAt;
    m.session = std::move(session);
    return m;
}

namespace {
// Can fail at two stages, text that does not parse or a tree that does not decode as T, and each
// gives its own reason. Success leaves the error string as it was.
template <class T> std::optional<T> decodeOrReport(std::string_view bytes, std::string* error) {
    std::string why;
    auto tree = json::parse(bytes, &why);
    if (!tree) {
        if (error) *error = why;
        return std::nullopt;
    }
    auto d = json::decodeJson<T>(*tree);
    // The tree of a large show (a million values) takes a good part of a second to free: a start-up or a
    // restore does not wait for that.
    constexpr std::size_t kLargeText = std::size_t(4) << 20;
    // Must come after decodeJson, which reads the tree. The shared pointer lets the closure be
    // copied without copying the tree; text of 4 MiB or less skips this and its tree is freed on
    // return.
    if (bytes.size() > kLargeText)
        offMainThread([doomed = std::make_shared<json::Json>(std::move(*tree))]() mutable { doomed.reset(); });
    if (!d && error) *error = d.error;
    // A member of a local is not moved implicitly, so without std::move the whole decoded value
    // would be copied.
    return std::move(d.value);
}

// Pretty text of what `write` puts down, dates as ISO-8601; a value that cannot be written (or memory
// running out on a huge show) comes back as nothing, never as an exception.
template <class Write> std::optional<std::string> prettyOrReport(Write&& write, std::string* error) noexcept {
    try {
        json::ScopedDateStyle dates(json::DateStyle::iso8601);
        json::Writer out(json::Writer::Style::pretty);
        write(out);
        return out.take();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

// Shared by the codec and encodeBundle, which has the show apart from a Bundle and must not copy it.
void writeBundle(json::Writer& out, const ProjectDraft::Meta& meta, const ShowSet& show) {
    json::ObjectWriter w(out);
    w.set("meta", meta);
    w.set("show", show);
    w.end();
}
} // namespace

std::optional<std::string> ProjectDraft::encodeBundle(const Meta& meta, const ShowSet& show, std::string* error) {
    return prettyOrReport([&](json::Writer& out) { writeBundle(out, meta, show); }, error);
}

// The record on its own lets a reader such as previousSessionName learn the project name without
// decoding a whole show.
std::optional<std::string> ProjectDraft::encodeMeta(const Meta& meta, std::string* error) {
    return prettyOrReport([&](json::Writer& out) { json::Codec<Meta>::write(out, meta); }, error);
}

std::optional<ProjectDraft::Bundle> ProjectDraft::decodeBundle(std::string_view bytes, std::string* error) {
    return decodeOrReport<Bundle>(bytes, error);
}

std::optional<ProjectDraft::Meta> ProjectDraft::decodeMeta(std::string_view bytes, std::string* error) {
    return decodeOrReport<Meta>(bytes, error);
}

std::optional<ProjectDraft::Bundle> ProjectDraft::readBundleFile(const std::filesystem::path& file,
                                                                 std::string* error) {
    std::string bytes;
    // A failed read and a failed decode look alike to the caller apart from the error text;
    // loadPreviousSession checks whether the file exists to tell a missing one from a bad one.
    if (!readWholeFile(file, bytes, error)) return std::nullopt;
    return decodeBundle(bytes, error);
}

} // namespace qv

namespace qv::json {

using qv::ProjectDraft;

namespace {
// Every field of the selection record is optional: one list serves reading and writing.
template <class Visit> void eachSessionField(Visit&& visit) {
    using S = ProjectDraft::SessionUI;
    visit("workspaceMode", &S::workspaceMode);
    visit("activeStackId", &S::activeStackId);
    visit("stackPlayhead", &S::stackPlayhead);
    visit("selectedStackStepId", &S::selectedStackStepId);
    visit("selectedButtonId", &S::selectedButtonId);
    visit("selectedGroupIndex", &S::selectedGroupIndex);
    visit("selectedPageIndex", &S::selectedPageIndex);
}
} // namespace

ProjectDraft::SessionUI Codec<ProjectDraft::SessionUI>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    ProjectDraft::SessionUI s;
    eachSessionField([&](std::string_view key, auto member) {
        // The lambda is instantiated once per member type, and value_type strips the optional: a
        // std::optional<std::string> member is read as std::string. The reference has to come off
        // first, because s.*member is an lvalue.
        s.*member = r.optional<typename std::remove_reference_t<decltype(s.*member)>::value_type>(key);
    });
    return s;
}

void Codec<ProjectDraft::SessionUI>::write(Writer& out, const ProjectDraft::SessionUI& v) {
    ObjectWriter w(out);
    eachSessionField([&](std::string_view key, auto member) { w.setOptional(key, v.*member); });
    w.end();
}

ProjectDraft::Meta Codec<ProjectDraft::Meta>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    ProjectDraft::Meta m;
    m.projectPath = r.optional<std::string>("projectPath");
    // The required keys must be in the file or the decode fails. A field added later has to be
    // read as optional, or drafts written before it existed could no longer be opened.
    m.projectName = r.required<std::string>("projectName");
    m.isDirty = r.required<bool>("isDirty");
    m.lastDraftAt = r.required<Date>("lastDraftAt");
    m.lastSavedAt = r.optional<Date>("lastSavedAt");
    m.appVersion = r.required<std::string>("appVersion");
    m.session = r.optional<ProjectDraft::SessionUI>("session");
    m.recoveryLabel = r.optional<std::string>("recoveryLabel");
    return m;
}

void Codec<ProjectDraft::Meta>::write(Writer& out, const ProjectDraft::Meta& v) {
    ObjectWriter w(out);
    w.setOptional("projectPath", v.projectPath);
    w.set("projectName", v.projectName);
    w.set("isDirty", v.isDirty);
    w.set("lastDraftAt", v.lastDraftAt);
    w.setOptional("lastSavedAt", v.lastSavedAt);
    w.set("appVersion", v.appVersion);
    w.setOptional("session", v.session);
    w.setOptional("recoveryLabel", v.recoveryLabel);
    w.end();
}

ProjectDraft::Bundle Codec<ProjectDraft::Bundle>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    // Braces evaluate left to right, so meta is read before show.
    return ProjectDraft::Bundle{r.required<ProjectDraft::Meta>("meta"), r.required<ShowSet>("show")};
}

void Codec<ProjectDraft::Bundle>::write(Writer& out, const ProjectDraft::Bundle& v) {
    qv::writeBundle(out, v.meta, v.show);
}

} // namespace qv::json
