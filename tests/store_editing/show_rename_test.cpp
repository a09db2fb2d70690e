// Renaming the show is an edit like any other for the dirty mark and the working draft (a crash before the
// next save keeps the new name), but not an undo step: the name is typed a key at a time.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"

using namespace qv;

namespace {

std::optional<std::string> draftName() {
    const auto bundle = ProjectDraft::readBundleFile(ProjectDraft::workingDraftDir() / ProjectDraft::draftFile);
    if (!bundle) return std::nullopt;
    return bundle->show.name;
}

} // namespace

TEST(ShowRename, MarksTheShowChangedAndReachesTheDraftWithoutAnUndoStep) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().renameShow("Gala Night");
    EXPECT_EQ(store.document().show().name, "Gala Night");
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_EQ(rig.undoSteps(), 0);
    rig.advance(ShowFiles::kDraftDebounce + 0.05);
    rig.waitForWrites();
    EXPECT_EQ(draftName(), "Gala Night");
}

TEST(ShowRename, TheSameNameOrSuppressedDirtyMarksNothing) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().renameShow(store.document().show().name);
    EXPECT_FALSE(store.document().isDirty());

    store.document().setSuppressDirty(true);
    store.editing().renameShow("Restored");
    EXPECT_EQ(store.document().show().name, "Restored");
    EXPECT_FALSE(store.document().isDirty());
    rig.advance(ShowFiles::kDraftDebounce + 0.05);
    rig.waitForWrites();
    EXPECT_NE(draftName(), "Restored");
}
