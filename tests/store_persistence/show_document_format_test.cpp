/*
 * Checks how a show's name becomes a file name on disk and which file names count as openable.
 * Both tests call static functions of ShowDocumentFormat, so they need no fixture and touch no
 * files.
 */
#include "store/persistence/ShowDocumentFormat.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ShowDocumentFormat, FileNameIsTheCleanedShowName) {
    struct Case {
        const char* show;
        const char* file;
    };
    const Case cases[] = {
        {"Game Day", "Game Day.quorvale"},
        {"  Final \n", "Final.quorvale"},
        {"", "Untitled Show.quorvale"},
        {" \t\u00a0\n", "Untitled Show.quorvale"},
        // A show's name never leads its document out of the folder it is saved in.
        {"A/B", "A B.quorvale"},
        {"..", "Untitled Show.quorvale"},
        {"../../etc/x", ".. .. etc x.quorvale"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowDocumentFormat::filename(c.show), c.file) << c.show;
}

TEST(ShowDocumentFormat, OpenTypesAreTheDocumentTheLegacySetAndJson) {
    EXPECT_EQ(ShowDocumentFormat::privateImportExtension(), "halvornset");
    // Comparing addresses checks that repeated calls return a reference to one lasting object, not
    // merely equal text.
    EXPECT_EQ(&ShowDocumentFormat::privateImportExtension(), &ShowDocumentFormat::privateImportExtension());
    EXPECT_EQ(ShowDocumentFormat::openExtensions(), (std::vector<std::string>{"quorvale", "halvornset", "json"}));
    const QStringList filters = ShowDocumentFormat::openNameFilters();
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters[0].contains("*.quorvale *.halvornset *.json")) << filters[0].toStdString();
    for (const char* name : {"Show.quorvale", "old.HALVORNSET", "x.json", "a.b.Json"})
        EXPECT_TRUE(ShowDocumentFormat::isOpenableName(name)) << name;
    // The last extension decides, and something must stand before it: show.quorvale.bak ends in
    // bak, quorvale has no dot, and .json has nothing in front.
    for (const char* name : {"song.wav", "quorvale", ".json", "show.quorvale.bak", ""})
        EXPECT_FALSE(ShowDocumentFormat::isOpenableName(name)) << name;
}
