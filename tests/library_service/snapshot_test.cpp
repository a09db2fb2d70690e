// "media-library.json": its written form and how strictly it is read.
#include "LibraryKit.h"
#include "library/LibrarySnapshot.h"

namespace qv::libtest {
namespace {

using library::decodeSnapshot;
using library::encodeSnapshot;
using library::MediaLibrarySnapshot;

// The first root has a bookmark and a label, the second has neither, so both forms pass through
// the encoder. AnyBadPartRefusesTheWholeFile searches the encoded text for these very values, such
// as the label "Music" and the size 5000000000, so a value changed here must be changed there too.
MediaLibrarySnapshot sample() {
    MediaLibrarySnapshot s;
    LibraryRoot a;
    a.id = Uuid::random();
    a.path = "/media/Show/Music";
    // The byte 0xff never occurs in valid UTF-8, so the bookmark has to be encoded to fit in a
    // JSON string and still come back equal.
    a.bookmark = std::string("\x01\x02bookmark\xff", 11);
    a.watch = true;
    a.label = "Music";
    LibraryRoot b;
    b.id = Uuid::random();
    b.path = "/media/SFX";
    b.watch = false;
    b.label = "";
    s.roots = {a, b};
    LibraryTrack t;
    t.id = Uuid::random();
    t.path = "/media/Show/Music/Live/Intro.final.wav";
    t.relativePath = "Live/Intro.final.wav";
    t.rootId = a.id;
    t.fileName = "Intro.final.wav";
    t.title = "Intro.final";
    t.folder = "Live";
    // The decoded track is compared with ==, so the duration must be written with enough digits to
    // give back the same double.
    t.duration = 12.345678901234;
    t.modified = 1700000000.25;
    // Larger than 4,294,967,295, so a size passed through 32 bits would not come back.
    t.fileSize = 5'000'000'000;
    s.tracks = {t};
    s.lastScan = Date{1766000000.75};
    return s;
}

TEST(LibrarySnapshot, EmptyLibraryIsTwoEmptyListsWithoutScanDate) {
    const std::string text = encodeSnapshot({});
    // Without a scan the "lastScan" key is left out, not written as null.
    EXPECT_EQ(text, "{\n  \"roots\": [],\n  \"tracks\": []\n}\n");
    const auto back = decodeSnapshot(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, MediaLibrarySnapshot{});
}

TEST(LibrarySnapshot, WrittenFormIsSortedUpperCaseAndWholeSeconds) {
    const auto s = sample();
    const std::string text = encodeSnapshot(s);
    EXPECT_EQ(text, encodeSnapshot(s)) << "the same library writes the same bytes";
    // Keys in sorted order, at each level.
    auto before = [&](const char* x, const char* y) { return text.find(x) < text.find(y); };
    EXPECT_TRUE(before("\"lastScan\"", "\"roots\"") && before("\"roots\"", "\"tracks\""));
    // find gives the first hit, so these keys are compared within the first root, the one that has
    // a bookmark.
    EXPECT_TRUE(before("\"bookmark\"", "\"id\"") && before("\"label\"", "\"path\"") && before("\"path\"", "\"watch\""));
    EXPECT_TRUE(before("\"duration\"", "\"fileName\"") && before("\"fileSize\"", "\"folder\"") &&
                before("\"relativePath\"", "\"rootId\"") && before("\"rootId\"", "\"title\""));
    EXPECT_NE(text.find(s.roots[0].id.string()), std::string::npos);
    EXPECT_EQ(s.roots[0].id.string(), QString::fromStdString(s.roots[0].id.string()).toUpper().toStdString());
    // 1766000000.75 is cut to 1766000000, which is 19:33:20; rounding would give 19:33:21.
    EXPECT_NE(text.find("\"lastScan\": \"2025-12-17T19:33:20Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"fileSize\": 5000000000"), std::string::npos);
    // The root without a bookmark has no bookmark key: one "bookmark" in the whole file.
    EXPECT_EQ(text.find("\"bookmark\""), text.rfind("\"bookmark\""));

    auto back = decodeSnapshot(text);
    ASSERT_TRUE(back);
    // Only the scan date loses precision in the file; every other field must come back equal.
    auto expected = s;
    expected.lastScan = Date{1766000000.0}; // whole seconds
    EXPECT_EQ(*back, expected);
    EXPECT_FALSE(back->roots[1].bookmark);
}

TEST(LibrarySnapshot, ReadsEscapedSlashesAndSpacedColons) {
    // In a raw literal the backslashes reach the decoder as they stand, so "\/" is read as JSON's
    // escape for a slash. The null bookmark and the unknown "futureField" must not cause a refusal
    // either.
    const std::string text = R"({
  "lastScan" : "2026-01-02T03:04:05Z",
  "roots" : [ { "id" : "0b6c1f2e-1111-4222-8333-944455556666", "label" : "Music",
                "path" : "\/media\/Music", "watch" : true, "bookmark" : null } ],
  "tracks" : [ { "duration" : 1.5, "fileName" : "a.wav", "fileSize" : 10, "folder" : "",
                 "id" : "1B6C1F2E-1111-4222-8333-944455556666", "modified" : 0, "path" : "\/media\/Music\/a.wav",
                 "relativePath" : "a.wav", "rootId" : "0B6C1F2E-1111-4222-8333-944455556666", "title" : "a",
                 "futureField" : 1 } ]
})";
    std::string why;
    const auto s = decodeSnapshot(text, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->roots[0].path, "/media/Music");
    EXPECT_FALSE(s->roots[0].bookmark);
    // The root's id is in lower case and the track's rootId in upper case: ids match by value, not
    // by their text.
    EXPECT_EQ(s->tracks[0].rootId, s->roots[0].id);
    EXPECT_EQ(s->lastScan->iso8601(), "2026-01-02T03:04:05Z");
}

TEST(LibrarySnapshot, AnyBadPartRefusesTheWholeFile) {
    const std::string good = encodeSnapshot(sample());
    // Edits the first hit in a fresh copy of the good text. If the string is not found, the check
    // fails and replace then throws std::out_of_range, so each search string must follow the
    // encoder's exact spacing and line breaks. An edit that drops a key takes one comma with it,
    // which keeps the JSON valid and leaves the absent key as the only reason to refuse.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"roots\": ["},
        {"not an object", "[]"},
        {"no tracks", "{\"roots\": []}"},
        {"roots not a list", "{\"roots\": {}, \"tracks\": []}"},
        {"root without label", replaced("\"label\": \"Music\",", "")},
        {"watch as text", replaced("\"watch\": true", "\"watch\": \"yes\"")},
        {"bad date", replaced("2025-12-17T19:33:20Z", "yesterday")},
        {"bad bookmark", replaced("\"bookmark\": \"", "\"bookmark\": \"!!")},
        {"fractional size", replaced("5000000000", "1.5")},
        {"size as text", replaced("5000000000", "\"big\"")},
        {"track without title", replaced(",\n      \"title\": \"Intro.final\"", "")},
        {"newer shape", "{\"formatVersion\": 2, \"libraries\": []}"},
    };
    // A good file with a track whose "id" is not an id.
    std::string badId = good;
    // The 11 characters skipped are the key, colon, space and opening quote, so the eight letters
    // replace the first group of the track's rootId and leave its length and dashes as they were.
    badId.replace(badId.find("\"rootId\": \"") + 11, 8, "zzzzzzzz");
    std::string why;
    EXPECT_FALSE(decodeSnapshot(badId, &why));
    for (const auto& c : cases) {
        // Cleared each time, so that a message left by the case before cannot pass for this one's.
        why.clear();
        EXPECT_FALSE(decodeSnapshot(c.text, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(LibrarySnapshot, RootNameIsLabelElseLastComponent) {
    LibraryRoot r;
    r.path = "/Volumes/Show/Music";
    EXPECT_EQ(r.name(), "Music");
    // std::filesystem gives an empty filename() for a path ending in a slash, so name() has to
    // deal with that slash itself.
    r.path = "/Volumes/Show/Music/";
    EXPECT_EQ(r.name(), "Music");
    r.label = "SFX";
    EXPECT_EQ(r.name(), "SFX");
}

} // namespace
} // namespace qv::libtest
