#pragma once
// Writes workspace archives for the importer's tests, fuzz seeds and benchmark: an object table of
// keyed-archive objects written through libplist as a binary or XML property list, plus the crafted
// files the importer must survive. Header only; link libplist.
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

enum class PlistForm { binary, xml };

class ArchiveWriter {
public:
    using Ref = std::uint64_t;
    using Fields = std::vector<std::pair<std::string, plist_t>>;

    ArchiveWriter() : objects_(plist_new_array()) { plist_array_append_item(objects_, plist_new_string("$null")); }
    ~ArchiveWriter() { plist_free(objects_); }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    Ref add(plist_t node) {
        plist_array_append_item(objects_, node);
        return plist_array_get_size(objects_) - 1;
    }
    static plist_t uid(Ref r) { return plist_new_uid(r); }
    /// A text stored as its own object, as an archiver does, and the reference to it.
    plist_t str(const std::string& s) { return uid(add(plist_new_string(s.c_str()))); }
    static plist_t integer(std::int64_t v) { return plist_new_uint(static_cast<std::uint64_t>(v)); }
    static plist_t real(double v) { return plist_new_real(v); }
    static plist_t boolean(bool v) { return plist_new_bool(v ? 1 : 0); }
    static plist_t data(const std::string& bytes) { return plist_new_data(bytes.data(), bytes.size()); }

    Ref classRef(const std::string& name) {
        if (auto it = classes_.find(name); it != classes_.end()) return it->second;
        plist_t d = plist_new_dict();
        plist_dict_set_item(d, "$classname", plist_new_string(name.c_str()));
        plist_t chain = plist_new_array();
        plist_array_append_item(chain, plist_new_string(name.c_str()));
        plist_array_append_item(chain, plist_new_string("NSObject"));
        plist_dict_set_item(d, "$classes", chain);
        return classes_[name] = add(d);
    }
    Ref object(const std::string& className, Fields fields) {
        plist_t d = plist_new_dict();
        for (auto& [key, value] : fields)
            plist_dict_set_item(d, key.c_str(), value);
        plist_dict_set_item(d, "$class", uid(classRef(className)));
        return add(d);
    }
    /// Sets a field of an object already added (for references back to it).
    void set(Ref object, const std::string& key, plist_t value) {
        plist_dict_set_item(plist_array_get_item(objects_, static_cast<std::uint32_t>(object)), key.c_str(), value);
    }
    Ref array(const std::vector<Ref>& items) {
        plist_t list = plist_new_array();
        for (Ref r : items)
            plist_array_append_item(list, uid(r));
        return object("NSArray", {{"NS.objects", list}});
    }

    std::string write(Ref root, PlistForm form) const {
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(top, "$version", plist_new_uint(100000));
        plist_dict_set_item(top, "$objects", plist_copy(objects_));
        plist_t header = plist_new_dict();
        plist_dict_set_item(header, "root", uid(root));
        plist_dict_set_item(top, "$top", header);
        char* bytes = nullptr;
        std::uint32_t length = 0;
        if (form == PlistForm::binary)
            plist_to_bin(top, &bytes, &length);
        else
            plist_to_xml(top, &bytes, &length);
        std::string out(bytes ? bytes : "", bytes ? length : 0);
        std::free(bytes);
        plist_free(top);
        return out;
    }

    // Workspace shapes the importer reads: cue lists are groups with "cues" below an unnamed group.
    Ref cue(const std::string& className, Fields fields) { return object(className, std::move(fields)); }
    Ref audioCue(const std::string& name, const std::string& relativeFile) {
        return cue("AudioCue", {{"name", str(name)}, {"fileTarget", str(relativeFile)}});
    }
    Ref group(const std::string& name, const std::vector<Ref>& cues) {
        return object("GroupCue", {{"name", str(name)}, {"cues", uid(array(cues))}});
    }
    Ref workspace(const std::string& name, const std::vector<Ref>& lists) {
        const Ref top = group("", lists);
        return object("QLabWorkspace", {{"workspaceName", str(name)}, {"cueLists", uid(top)}});
    }

private:
    plist_t objects_;
    std::map<std::string, Ref> classes_;
};

/// A workspace named `name` with one list "Main" of `count` audio cues "Cue 1".."Cue N" whose files are
/// audio/cue-N.wav.
inline std::string audioWorkspace(int count, PlistForm form, const std::string& name = "Show") {
    ArchiveWriter w;
    std::vector<ArchiveWriter::Ref> cues;
    for (int i = 1; i <= count; ++i)
        cues.push_back(w.audioCue("Cue " + std::to_string(i), "audio/cue-" + std::to_string(i) + ".wav"));
    return w.write(w.workspace(name, {w.group("Main", cues)}), form);
}

/// A 4-byte big-endian number: a reference or an offset of the files written byte by byte below.
inline std::string be4(std::uint64_t v) {
    std::string out;
    for (int i = 3; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
    return out;
}

/// A binary property list written byte by byte from its encoded objects (object 0 is the top), with
/// 4-byte references and offsets: for shapes libplist would never write.
inline std::string binaryPlist(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const auto table = out.size();
    for (auto o : offsets)
        out += be4(o);
    out += std::string(6, '\0');
    out += char(4), out += char(4);
    out += std::string(4, '\0') + be4(objects.size()) + std::string(8, '\0') + std::string(4, '\0') + be4(table);
    return out;
}

/// A keyed archive written byte by byte: object 0 is {"$objects": 3, "$top": 4}, 4 is {"root": UID 0};
/// `table` is object 3 (the "$objects" array) and `more` are objects 7 on.
inline std::string binaryArchive(const std::string& table, const std::vector<std::string>& more) {
    std::vector<std::string> objects{"\xD2" + be4(1) + be4(2) + be4(3) + be4(4),
                                     "\x58$objects",
                                     "\x54$top",
                                     table,
                                     "\xD1" + be4(5) + be4(6),
                                     "\x54root",
                                     std::string("\x80\0", 2)};
    objects.insert(objects.end(), more.begin(), more.end());
    return binaryPlist(objects);
}

/// An array object of the references in `refs`.
inline std::string arrayObject(const std::vector<std::uint64_t>& refs) {
    std::string out = refs.size() < 15 ? std::string(1, char(0xA0 | refs.size()))
                                       : "\xAF\x12" + be4(refs.size()); // the count as a 4-byte integer
    for (auto r : refs)
        out += be4(r);
    return out;
}

/// A property list whose "$objects" holds arrays nested `levels` deep, written byte by byte (libplist
/// itself would need as deep a recursion to write it).
inline std::string deeplyNested(PlistForm form, int levels) {
    if (form == PlistForm::xml) {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>$objects</key>";
        for (int i = 0; i < levels; ++i)
            x += "<array>";
        for (int i = 0; i < levels; ++i)
            x += "</array>";
        return x + "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>0</integer></dict></dict>"
                   "</dict></plist>";
    }
    // Arrays from object 7 on, each holding the next.
    std::vector<std::string> arrays;
    for (int i = 0; i < levels; ++i)
        arrays.push_back(i + 1 < levels ? arrayObject({8 + std::uint64_t(i)}) : arrayObject({}));
    return binaryArchive(arrayObject({7}), arrays);
}

/// An archive of a few hundred bytes whose objects each hold the next one twice: parsed naively, its
/// tree has 2^levels leaves.
inline std::string doublingArchive(int levels) {
    std::vector<std::string> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back(arrayObject({8 + std::uint64_t(i), 8 + std::uint64_t(i)}));
    objects.push_back("\x54leaf");
    return binaryArchive(arrayObject({7}), objects);
}

/// An archive whose "$objects" lists one text of `bytes` bytes `uses` times.
inline std::string sharedTextArchive(std::size_t bytes, std::size_t uses) {
    return binaryArchive(arrayObject(std::vector<std::uint64_t>(uses, 7)),
                         {"\x5F\x12" + be4(bytes) + std::string(bytes, 'x')});
}

/// Files that try to make the importer loop, hang or crash; each must give a clear error or lose
/// only the cues it cannot reach.
struct CraftedWorkspace {
    std::string label;
    std::string bytes;
};

inline std::vector<CraftedWorkspace> craftedWorkspaces() {
    std::vector<CraftedWorkspace> out;
    { // An object that lists itself among its cues and names itself as its own class.
        ArchiveWriter w;
        const auto loop = w.cue("GroupCue", {{"name", w.str("Loop")}});
        const auto cues = w.array({loop, w.audioCue("Real", "a.wav")});
        w.set(loop, "cues", ArchiveWriter::uid(cues));
        w.set(loop, "self", ArchiveWriter::uid(loop));
        out.push_back({"cycle", w.write(w.workspace("Cycle", {loop}), PlistForm::binary)});
    }
    { // 40 levels, each referring twice to the next: 2^40 uses of the last object.
        ArchiveWriter w;
        auto level = w.audioCue("Bottom", "b.wav");
        for (int i = 0; i < 40; ++i)
            level = w.object("Node", {{"left", ArchiveWriter::uid(level)}, {"right", ArchiveWriter::uid(level)}});
        const auto cue = w.cue("AudioCue", {{"name", w.str("Top")}, {"extra", ArchiveWriter::uid(level)}});
        out.push_back({"shared", w.write(w.workspace("Shared", {w.group("Main", {cue})}), PlistForm::binary)});
    }
    // Objects that hold the next one twice, and one 100 KB text listed 2,000 times: trees far larger than
    // the file once parsed.
    out.push_back({"doubling", doublingArchive(40)});
    out.push_back({"sharedText", sharedTextArchive(100'000, 2'000)});
    { // Groups nested 60 deep, each holding one audio cue.
        ArchiveWriter w;
        auto inner = w.group("G60", {w.audioCue("Deepest", "d.wav")});
        for (int i = 59; i >= 1; --i)
            inner = w.group("G" + std::to_string(i), {w.audioCue("At " + std::to_string(i), "x.wav"), inner});
        out.push_back({"deepGroups", w.write(w.workspace("Deep", {w.group("Main", {inner})}), PlistForm::binary)});
    }
    { // A binary file cut in half.
        auto whole = audioWorkspace(20, PlistForm::binary);
        out.push_back({"truncated", whole.substr(0, whole.size() / 2)});
    }
    { // A trailer that claims 2^62 objects and an offset table far beyond the file.
        auto bytes = audioWorkspace(3, PlistForm::binary);
        const auto trailer = bytes.size() - 32;
        for (int i = 0; i < 8; ++i) {
            bytes[trailer + 8 + i] = char(i == 0 ? 0x40 : 0);     // object count
            bytes[trailer + 24 + i] = char(i == 0 ? 0x7F : 0xFF); // offset table
        }
        out.push_back({"absurdCount", bytes});
    }
    { // Cue names that are paths: only their last component may be looked for.
        ArchiveWriter w;
        const auto up = w.cue("AudioCue", {{"name", w.str("../x")}});
        const auto down = w.cue("AudioCue", {{"name", w.str("a/b")}});
        out.push_back({"pathNames", w.write(w.workspace("Paths", {w.group("Main", {up, down})}), PlistForm::xml)});
    }
    return out;
}

} // namespace qv::test
