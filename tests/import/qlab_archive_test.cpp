// The keyed-archive reader: how property-list values read as archive values, references, limits, nested
// archives, and files that are no archive at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "import/qlab/CueReader.h"
#include "import/qlab/KeyedArchive.h"
#include "support/AllocationCounter.h"
#include "support/QLabArchive.h"

using namespace qv;
using namespace qv::qlab;
using test::ArchiveWriter;
using test::PlistForm;

namespace {

// Fixture for the tests that hold for both property-list forms. The parameter goes straight to
// ArchiveWriter::write, so each TEST_P body runs once on binary bytes and once on XML bytes and
// has to read the same values from both.
class Walk : public ::testing::TestWithParam<PlistForm> {};

// Throws instead of asserting, because a gtest ASSERT cannot be used in a function that returns a
// value; the exception fails the calling test before the empty optional is dereferenced. Most
// callers pass a temporary string that is gone by the time they read, so these tests also rely on
// the archive staying readable without the caller's bytes.
DecodedArchive decoded(const std::string& bytes, const ArchiveLimits& limits = {}) {
    auto outcome = KeyedArchive::decode(bytes, limits);
    if (!outcome.archive) throw std::runtime_error("not decoded");
    return std::move(*outcome.archive);
}

// Reads every value below `v`, as a reader going through the whole archive would.
void walkAll(const Value& v) {
    // Scalars end the recursion, as they are neither dictionary nor array. Nothing here remembers
    // which objects were seen, so a shared object is walked again for each use, and the walk
    // relies on the archive's own depth and node limits to end.
    if (v.isDictionary())
        v.forEachEntry([](std::string_view, const Value& e) { walkAll(e); });
    else if (v.isArray())
        v.forEachItem([](const Value& e) { walkAll(e); });
}

TEST_P(Walk, ValuesKeepTheirKindAndNullsAreLeftOut) {
    ArchiveWriter w;
    // An NSString object wraps its characters in an NS.string field; the reader is expected to
    // hand back the plain text, so "wrapped" below reads just like "text".
    const auto nsString = w.object("NSString", {{"NS.string", plist_new_string("archived")}});
    // Reference 0 stands for "$null" here: it is used once as a field value and twice inside the
    // list, to check that both places drop it.
    const auto root = w.object("Thing", {{"flag", ArchiveWriter::boolean(true)},
                                         {"three", ArchiveWriter::real(3.0)},
                                         {"seven", ArchiveWriter::integer(7)},
                                         {"minus", ArchiveWriter::integer(-2)},
                                         {"text", w.str("plain")},
                                         {"wrapped", ArchiveWriter::uid(nsString)},
                                         {"nothing", ArchiveWriter::uid(0)},
                                         {"list", ArchiveWriter::uid(w.array({0, nsString, 0}))}});
    const auto archive = decoded(w.write(root, GetParam()));
    const auto& d = archive.root();
    EXPECT_EQ(*d.find("$classname").text(), "Thing");
    EXPECT_EQ(*d.find("flag").boolean(), true);
    EXPECT_EQ(*d.find("three").real(), 3.0);
    // Kinds are not converted: 3.0 is a whole number, yet a value stored as a real does not answer
    // as an integer.
    EXPECT_FALSE(d.find("three").integer());
    EXPECT_EQ(*d.find("seven").integer(), 7);
    EXPECT_EQ(*d.find("minus").integer(), -2);
    EXPECT_EQ(*d.find("text").text(), "plain");
    EXPECT_EQ(*d.find("wrapped").text(), "archived");
    EXPECT_FALSE(d.contains("nothing"));
    EXPECT_FALSE(d.contains("$class"));
    const auto list = d.find("list");
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.size(), 1u); // the two "$null" members are dropped
    // Items hands out one member per next() call and returns a missing Value at the end, which
    // tests false. With both nulls dropped, the second call is already past the end.
    Value::Items items(list);
    EXPECT_EQ(*items.next().text(), "archived");
    EXPECT_FALSE(items.next());
    // Listed whole, the object shows its class first and leaves out what is missing.
    std::vector<std::string> keys;
    d.forEachEntry([&](std::string_view key, const Value&) { keys.emplace_back(key); });
    // Eight keys are the seven fields that have a value (flag, three, seven, minus, text, wrapped,
    // list) plus "$classname". The null field "nothing" is not among them.
    EXPECT_EQ(keys.size(), 8u);
    EXPECT_EQ(keys.front(), "$classname");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "nothing"), 0);
}

TEST_P(Walk, ArchivedDictionariesPairKeysUnlessTheCountsDiffer) {
    ArchiveWriter w;
    // Adds an NSDictionary object in its archived shape, two parallel arrays of references where
    // position i of NS.keys belongs to position i of NS.objects, and returns a reference to it. It
    // captures the writer, so the objects land in the same archive as the root. Appending hands
    // each new reference node over to its array.
    const auto pairObjects = [&](std::vector<ArchiveWriter::Ref> keys, std::vector<ArchiveWriter::Ref> values) {
        plist_t k = plist_new_array(), v = plist_new_array();
        for (auto r : keys)
            plist_array_append_item(k, ArchiveWriter::uid(r));
        for (auto r : values)
            plist_array_append_item(v, ArchiveWriter::uid(r));
        return ArchiveWriter::uid(w.object("NSDictionary", {{"NS.keys", k}, {"NS.objects", v}}));
    };
    const auto a = w.add(plist_new_string("a")), b = w.add(plist_new_string("b"));
    const auto one = w.add(plist_new_string("1")), two = w.add(plist_new_string("2"));
    // "paired" lists a, b, a against 1, 2, 2: "a" is first given "1" and then overwritten with
    // "2", so two entries remain out of three pairs. "uneven" has two keys but one object, so no
    // complete pairing exists.
    const auto root = w.object(
        "Holder", {{"paired", pairObjects({a, b, a}, {one, two, two})}, {"uneven", pairObjects({a, b}, {one})}});
    const auto archive = decoded(w.write(root, GetParam()));
    const auto& d = archive.root();
    const auto paired = d.find("paired");
    ASSERT_TRUE(paired.isDictionary());
    EXPECT_EQ(paired.size(), 2u);
    EXPECT_EQ(*paired.find("a").text(), "2"); // the later duplicate wins
    EXPECT_EQ(*paired.find("b").text(), "2");
    // A paired dictionary shows just its own keys; the class name of the wrapping object does not
    // leak in as an entry.
    EXPECT_FALSE(paired.contains("$classname"));
    const auto uneven = d.find("uneven");
    ASSERT_TRUE(uneven.isDictionary());
    // When the counts differ, the object is kept as an ordinary one, with its class name and both
    // raw arrays, so that nothing is paired with the wrong value or lost.
    EXPECT_EQ(*uneven.find("$classname").text(), "NSDictionary");
    EXPECT_EQ(uneven.find("NS.keys").size(), 2u);
    EXPECT_EQ(uneven.find("NS.objects").size(), 1u);
}

TEST_P(Walk, NestedArchivesInDataAreUnpackedOtherDataStays) {
    ArchiveWriter inner;
    // The same inner archive is embedded twice in the outer one: as binary bytes wrapped in an
    // NSData object, and as XML bytes held directly in a data field. Its form does not depend on
    // the form of the outer archive.
    const auto innerRoot = inner.object("Inner", {{"name", inner.str("nested")}});
    ArchiveWriter w;
    const auto asData =
        w.object("NSData", {{"NS.data", ArchiveWriter::data(inner.write(innerRoot, PlistForm::binary))}});
    const auto root = w.object("Outer", {{"binary", ArchiveWriter::uid(asData)},
                                         {"xml", ArchiveWriter::data(inner.write(innerRoot, PlistForm::xml))},
                                         {"bytes", ArchiveWriter::data("bplist")}});
    const auto archive = decoded(w.write(root, GetParam()));
    const auto& d = archive.root();
    for (const char* key : {"binary", "xml"}) {
        const auto nested = d.find(key);
        ASSERT_TRUE(nested.isDictionary()) << key;
        EXPECT_EQ(*nested.find("name").text(), "nested") << key;
        // Looks the key up from the outer dictionary again, because unpacking must give the same
        // result on a second read and not just on the first.
        EXPECT_EQ(*d.find(key).find("name").text(), "nested") << key << ", read again";
    }
    // "bplist" begins like a binary property list but holds no archive, so the value has to remain
    // data with its six bytes unchanged.
    ASSERT_TRUE(d.find("bytes").bytes());
    EXPECT_EQ(*d.find("bytes").bytes(), "bplist");
}

TEST_P(Walk, ASelfReferenceResolvesOnce) {
    ArchiveWriter w;
    const auto root = w.object("Node", {{"name", w.str("me")}});
    // The link can be added only after the object exists, since its own reference is needed as the
    // value.
    w.set(root, "again", ArchiveWriter::uid(root));
    const auto archive = decoded(w.write(root, GetParam()));
    const auto& d = archive.root();
    EXPECT_EQ(*d.find("name").text(), "me");
    // The reference leads back to an object that is still being resolved, so the field is left
    // out, like a null, and the reader cannot go round in circles.
    EXPECT_FALSE(d.contains("again"));
}

// The lambda names the two instances, so a failure reads as ".../binary" or ".../xml" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Forms, Walk, ::testing::Values(PlistForm::binary, PlistForm::xml),
                         [](const auto& info) { return info.param == PlistForm::binary ? "binary" : "xml"; });

// A chain of `links` objects below the root, each naming the next; the last is an audio cue.
std::string chain(int links) {
    ArchiveWriter w;
    // Built from the bottom up, because each object needs the reference of the one below it. The
    // result holds links + 1 objects: chain(45) has 46, with the cue as the last.
    auto next = w.object("AudioCue", {{"name", w.str("bottom")}});
    for (int i = 0; i < links; ++i)
        next = w.object("Node", {{"next", ArchiveWriter::uid(next)}});
    return w.write(next, PlistForm::binary);
}

// Arrays `levels` deep around the text "bottom", written inside one object.
plist_t nestedArrays(int levels) {
    // Wraps from the inside out. Appending hands the inner node to the new array, so the outermost
    // node owns everything; zero levels gives the bare text.
    plist_t nest = plist_new_string("bottom");
    for (int i = 0; i < levels; ++i) {
        plist_t a = plist_new_array();
        plist_array_append_item(a, nest);
        nest = a;
    }
    return nest;
}

// Counts the starting object as 1, then follows "next" until it is missing. A cut reference and
// the true end of the chain look the same here, which is why the tests check cutCues() as well.
int chainLength(const Value& d) {
    int n = 1;
    for (Value at = d.find("next"); at; at = at.find("next"))
        ++n;
    return n;
}

TEST(WalkLimits, DepthCountsReferenceFollowsAndCutCuesAreCounted) {
    // The root is the first follow: 40 objects are resolved, the 41st is cut, and its cue counted once the
    // read has met it.
    const auto deep = decoded(chain(45));
    // Decoding alone resolves nothing this deep, so the count is still zero; it grows as values
    // are read. The test therefore checks it before, after one read and after a second.
    EXPECT_EQ(deep.cutCues(), 0);
    EXPECT_EQ(chainLength(deep.root()), 40);
    EXPECT_EQ(deep.cutCues(), 1);
    EXPECT_EQ(chainLength(deep.root()), 40);
    EXPECT_EQ(deep.cutCues(), 1) << "each object counted once";
    // The exact boundary: 39 links make 40 objects, the greatest depth that is resolved whole, so
    // nothing is cut.
    const auto fits = decoded(chain(39));
    EXPECT_EQ(chainLength(fits.root()), 40);
    EXPECT_EQ(fits.cutCues(), 0);

    // Containers written inside one object cost no depth.
    ArchiveWriter w;
    // Sixty levels is more than the 40 follows allowed above, so this would come back short if
    // arrays written in place were counted as references.
    const auto archive = decoded(w.write(w.object("Deep", {{"nest", nestedArrays(60)}}), PlistForm::binary));
    Value at = archive.root().find("nest");
    int levels = 0;
    while (at.isArray()) {
        Value::Items items(at);
        Value inner = items.next();
        at = inner;
        ++levels;
    }
    EXPECT_EQ(levels, 60);
    ASSERT_TRUE(at.text());
    EXPECT_EQ(*at.text(), "bottom");
}

TEST(WalkLimits, SharedReferencesStopTheReadPastTheNodeBound) {
    // 2^40 uses of one object: a read through all of them stops at the bound, and everything asked for
    // after that is missing.
    ArchiveWriter w;
    // Both fields of a Node name the same object, so 41 stored objects give a number of paths that
    // doubles at each level. A reader that visits each use can finish only if something stops it.
    auto level = w.object("Leaf", {{"name", w.str("leaf")}});
    for (int i = 0; i < 40; ++i)
        level = w.object("Node", {{"left", ArchiveWriter::uid(level)}, {"right", ArchiveWriter::uid(level)}});
    const auto shared = decoded(w.write(level, PlistForm::binary));
    // Decoding by itself must not use up the bound; it is the walk on the next line that does.
    EXPECT_FALSE(shared.stopped());
    walkAll(shared.root());
    EXPECT_EQ(shared.stopped(), DecodeFailure::tooLarge);
    // The stop is permanent and covers the whole archive: even a direct field of the root, which
    // was readable before, is now missing.
    EXPECT_FALSE(shared.root().find("left"));

    // A small bound also stops a plain read; the default bound leaves it alone.
    const auto ordinary = test::audioWorkspace(50, PlistForm::binary);
    const auto plain = decoded(ordinary);
    walkAll(plain.root());
    EXPECT_FALSE(plain.stopped());
    // With the minimum and maximum both at 100, the bound is pinned to 100 nodes whatever the size
    // of the archive. The same bytes passed under the default limits just above, so the limit
    // alone makes the difference.
    const auto small =
        decoded(ordinary, ArchiveLimits{.nodesPerObject = 1, .minResolvedNodes = 100, .maxResolvedNodes = 100});
    walkAll(small.root());
    EXPECT_EQ(small.stopped(), DecodeFailure::tooLarge);
}

TEST(WalkLimits, SharedObjectsCostNoCopiesAndWhatTheParserWouldExpandIsRefused) {
    // Parsed naively, each of these grows far past its size: objects of the property list that hold the next
    // one twice (2^40 leaves from a few hundred bytes), one 100 KB text listed 2,000 times in the property
    // list, and one 100 KB text an archive refers to 2,000 times. The parser would copy what the property
    // list shares, so the first two are refused before parsing; the archive's references are read in place,
    // so the third costs one text.
    ArchiveWriter w;
    // The text is stored once and gets one reference number; the 2,000 fields below hold just that
    // number, which keeps the written file under 250,000 bytes.
    const auto text = w.add(plist_new_string(std::string(100'000, 'x').c_str()));
    std::vector<std::pair<std::string, plist_t>> uses;
    for (int i = 0; i < 2'000; ++i)
        uses.emplace_back("use" + std::to_string(i), ArchiveWriter::uid(text));
    const auto sharedInArchive = w.write(w.object("Uses", std::move(uses)), PlistForm::binary);
    struct Case {
        const char* label;
        std::string bytes;
        DecodeFailure failure;
    };
    const std::vector<Case> cases{
        {"doubling", test::doublingArchive(40), DecodeFailure::tooLarge},
        {"shared text in the property list", test::sharedTextArchive(100'000, 2'000), DecodeFailure::tooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_LT(c.bytes.size(), 250'000u);
        // Created after the input is built, so that building it stays out of the count and only
        // the decoding is measured.
        test::CountAllocations heap;
        const auto outcome = KeyedArchive::decode(c.bytes);
        EXPECT_FALSE(outcome.archive);
        EXPECT_EQ(outcome.failure, c.failure);
        // 64 MiB is about 67 million bytes. Expanding the shared text in full would take 2,000 x
        // 100,000 = 200 million, so a decoder that copies first and refuses later fails here.
        EXPECT_LT(heap.bytes(), std::size_t(64) << 20) << "asked of the heap";
    }
    EXPECT_LT(test::doublingArchive(40).size(), 700u);
    {
        EXPECT_LT(sharedInArchive.size(), 250'000u);
        test::CountAllocations heap;
        const auto archive = decoded(sharedInArchive);
        std::size_t read = 0;
        archive.root().forEachEntry([&](std::string_view, const Value& v) { read += v.text() ? v.text()->size() : 0; });
        // forEachEntry also visits "$classname", whose text is "Uses", so the total is 200,000,000
        // + 4. Reaching it proves that each use gave the whole text, while the heap check shows
        // that they share one copy.
        EXPECT_EQ(read, 2'000u * 100'000u + std::string_view("Uses").size());
        EXPECT_FALSE(archive.stopped());
        EXPECT_LT(heap.bytes(), std::size_t(8) << 20) << "asked of the heap: the text is not copied";
    }

    // The same shapes at a size that expands within bounds still decode.
    const auto few = KeyedArchive::decode(test::sharedTextArchive(100, 20));
    EXPECT_EQ(few.failure, DecodeFailure::notArchive) << "parsed: its root is no dictionary";
    ArchiveWriter small;
    const auto shortText = small.add(plist_new_string("shared"));
    std::vector<std::pair<std::string, plist_t>> fewUses;
    for (int i = 0; i < 20; ++i)
        fewUses.emplace_back("use" + std::to_string(i), ArchiveWriter::uid(shortText));
    const auto walked = KeyedArchive::decode(small.write(small.object("Uses", std::move(fewUses)), PlistForm::binary));
    ASSERT_TRUE(walked.archive);
    EXPECT_EQ(*walked.archive->root().find("use19").text(), "shared");
}

TEST(WalkLimits, ARaisedCancelStopsTheWalk) {
    const auto bytes = test::audioWorkspace(50, PlistForm::binary);
    // Raised before the call, so the decode has to notice it by itself. The same bytes open once
    // the flag is lowered, which ties the first failure to the flag and not to the data.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(KeyedArchive::decode(bytes, {}, &cancel).failure, DecodeFailure::cancelled);
    cancel = false;
    EXPECT_TRUE(KeyedArchive::decode(bytes, {}, &cancel).archive);
}

TEST(WalkLimits, InputThatIsNoArchiveGivesNothing) {
    ArchiveWriter w;
    const auto workspace = test::audioWorkspace(3, PlistForm::binary);
    plist_t plain = plist_new_dict();
    // The dictionary takes over the string node, so the single plist_free below releases both.
    plist_dict_set_item(plain, "name", plist_new_string("no archive"));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(plain, &bytes, &length);
    // Copied with its length, because binary output may contain zero bytes that would end a C
    // string early.
    const std::string notArchive(bytes, length);
    std::free(bytes);
    plist_free(plain);
    const auto textRoot = w.write(w.add(plist_new_string("just text")), PlistForm::binary);

    struct Case {
        const char* label;
        std::string bytes;
    };
    // The cases fail at different stages: no recognizable start, a magic with nothing after it, a
    // binary list that has lost 7 of its 32 trailer bytes, a valid list without "$objects", and a
    // valid archive whose root is text. All of them must report the same failure.
    const std::vector<Case> cases{{"empty", ""},
                                  {"text", "hello, this is no property list"},
                                  {"magic only", "bplist00"},
                                  {"xml magic only", "<?xml"},
                                  {"truncated", workspace.substr(0, workspace.size() - 7)},
                                  {"no $objects", notArchive},
                                  {"root is no dictionary", textRoot}};
    for (const auto& c : cases) {
        const auto outcome = KeyedArchive::decode(c.bytes);
        EXPECT_FALSE(outcome.archive) << c.label;
        EXPECT_EQ(outcome.failure, DecodeFailure::notArchive) << c.label;
    }
    // No result is asserted, as some of these may open and others not; a crash or an endless loop
    // is what would fail the test.
    for (const auto& crafted : test::craftedWorkspaces())
        (void)KeyedArchive::decode(crafted.bytes); // must return, whatever it finds
}

TEST(WalkLimits, DamagedBytesAreRefusedOrReadWithoutReadingPastThem) {
    // A workspace with bytes changed here and there, and cut short: whatever it still opens as is read
    // whole, and nothing may read outside the bytes (the sanitizer build watches).
    const auto good = test::audioWorkspace(5, PlistForm::binary);
    // A fixed seed repeats the same damage from run to run, so a failing round can be replayed.
    std::mt19937 rng(55);
    int opened = 0;
    for (int round = 0; round < 600; ++round) {
        std::string bytes = good;
        const int changes = 1 + round % 4;
        // One to four bytes are overwritten, depending on the round. A drawn value may equal the
        // old byte, and a position may be drawn twice, so a round can change less than it says.
        for (int c = 0; c < changes; ++c)
            bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng)] =
                char(std::uniform_int_distribution<int>(0, 255)(rng));
        // Every fifth round, 120 of the 600, also shortens the data to a random length of at least
        // 8 bytes.
        if (round % 5 == 0) bytes.resize(std::uniform_int_distribution<std::size_t>(8, bytes.size())(rng));
        const auto outcome = KeyedArchive::decode(bytes);
        if (!outcome.archive) continue;
        ++opened;
        // Values are resolved as they are read, so opening alone would miss damage deeper down.
        // The full walk and the cue reader go through the values in two different ways; what they
        // find does not matter.
        walkAll(outcome.archive->root());
        std::vector<CueList> lists;
        int skipped = 0;
        CueReader::collectCueLists(outcome.archive->root(), lists, skipped);
    }
    // Keeps the test meaningful: if nearly all copies were refused at once, the reads above would
    // hardly be exercised.
    EXPECT_GT(opened, 100) << "most damaged copies still open and are read";
}

TEST(WalkLimits, HandWrittenListsWithCyclesHugeCountsOrBadReferencesAreRefused) {
    // Object 7 is the root object: {"name": "ok", "big": a 16-byte integer}; each case changes one thing.
    using test::arrayObject;
    using test::be4;
    // The low half of each marker byte is the text length: 4, 2 and 3. "big" is a separate literal
    // because its "b" is a hex digit and would otherwise be swallowed by the \x53 escape.
    const std::string name = "\x54name", ok = "\x52ok", big = "\x53" "big";
    // A 16-byte big-endian integer: the upper eight bytes are all 0x7F and the lower eight hold
    // 0x2A, which is 42. The value checked below shows that the upper half is dropped rather than
    // making the read fail.
    const std::string wide = "\x14" + std::string(8, '\x7F') + std::string(7, '\0') + "\x2A";
    // Puts the root in front of the further objects. As the root is object 7, the first entry of
    // `more` is object 8, the next 9 and so on; the references in the cases depend on this order.
    const auto archive = [](const std::string& root, std::vector<std::string> more) {
        more.insert(more.begin(), root);
        return test::binaryArchive(arrayObject({7}), more);
    };
    // A dictionary of two pairs lists both key references first and then both values: keys 8 and
    // 10 (name, big), values 9 and 11 (ok, wide).
    const std::string rootDict = "\xD2" + be4(8) + be4(10) + be4(9) + be4(11);
    const std::string good = archive(rootDict, {name, ok, big, wide});
    {
        // The unchanged bytes must open; otherwise the cases below could be refused for a mistake
        // in the hand-written bytes instead of for their one change.
        const auto read = decoded(good);
        ASSERT_TRUE(read.root().find("name").text());
        EXPECT_EQ(*read.root().find("name").text(), "ok");
        EXPECT_EQ(read.root().find("big").integer(), 42) << "the low eight bytes";
    }
    // Copies the good archive and overwrites one byte of its last 32, the trailer; `at` counts
    // from the trailer's start.
    const auto withTrailer = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[bytes.size() - 32 + at] = value;
        return bytes;
    };
    struct Case {
        const char* label;
        std::string bytes;
    };
    // In the cases that rewrite the root, object 8 is its key and the second reference its value.
    // So arrayObject({9}) as object 9 holds itself, 9 and 10 hold each other, and a value of 7 is
    // the root again. The oversized counts come with almost no data behind them, so they have to
    // be checked against the file's size before anything is reserved or read.
    const std::vector<Case> cases{
        {"array holding itself", archive("\xD1" + be4(8) + be4(9), {name, arrayObject({9})})},
        {"two arrays holding each other", archive("\xD1" + be4(8) + be4(9), {name, arrayObject({10}), arrayObject({9})})},
        {"dictionary holding itself", archive("\xD1" + be4(8) + be4(7), {name})},
        {"count of 2^60 items",
         archive("\xD1" + be4(8) + be4(9), {name, "\xAF\x13\x10" + std::string(7, '\0') + be4(8)})},
        {"text longer than the file", archive("\xD1" + be4(8) + be4(9), {name, "\x5F\x12" + be4(1u << 30) + "ok"})},
        {"count not an integer", archive("\xD1" + be4(8) + be4(9), {name, "\x5F\x22" + be4(2) + "ok"})},
        {"reference past the table", archive("\xD1" + be4(8) + be4(99), {name})},
        {"key that is no text", archive("\xD1" + be4(8) + be4(9), {"\x10\x05", ok})},
        {"unknown marker", archive("\xD1" + be4(8) + be4(9), {name, "\xE0"})},
        {"no reference size", withTrailer(7, 0)},
        {"offsets of nine bytes", withTrailer(6, 9)},
        {"top past the objects", withTrailer(23, 120)},
        {"offset table inside the trailer", withTrailer(31, char(good.size() - 20))},
    };
    for (const auto& c : cases) {
        const auto outcome = KeyedArchive::decode(c.bytes);
        EXPECT_FALSE(outcome.archive) << c.label;
        EXPECT_EQ(outcome.failure, DecodeFailure::notArchive) << c.label;
    }
}

TEST(WalkLimits, DeeplyNestedPropertyListsAreRefusedBeforeParsing) {
    // Deep enough to overflow the stack of a recursive parse or free.
    for (const auto form : {PlistForm::binary, PlistForm::xml}) {
        // XML is given ten times the depth of binary. In both forms the depth has to be found
        // without recursion, or the check would overflow the stack itself.
        const auto bytes = test::deeplyNested(form, form == PlistForm::binary ? 200'000 : 2'000'000);
        EXPECT_EQ(KeyedArchive::decode(bytes).failure, DecodeFailure::notArchive);
    }
    // An archive with a hundred plain levels inside an object still walks.
    ArchiveWriter w;
    // The other side of the limit: refusing deep lists must not catch nesting of this order, in
    // either form.
    for (const auto form : {PlistForm::binary, PlistForm::xml})
        EXPECT_TRUE(KeyedArchive::decode(w.write(w.object("Deep", {{"nest", nestedArrays(100)}}), form)).archive);
}

} // namespace
