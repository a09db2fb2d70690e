// Read-ahead from the store: the current page's files are in the engine's cache once a prefetch has run,
// and a page edit reads the file it brings to the page.
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "engine/decode/DecodedAudioCache.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

class Prefetch : public PlaybackTest {
protected:
    bool readAll() {
        return rig.waitFor([&] { return s->engine().decodedAudioCache().pendingWork() == 0; });
    }
    bool cached(const std::string& path) { return s->engine().bufferIfCached(path).has_value(); }
};

TEST_F(Prefetch, APageEditReadsTheFileItBringsAndAFireOfItPlaysFromMemory) {
    const std::string a = rig.tone("a.wav", 0.1f, 0.2);
    rig.soundPad(0, "A", a, 0.2);
    s->playback().prefetchCurrentPage();
    ASSERT_TRUE(readAll());
    EXPECT_TRUE(cached(a));

    // A page on the clipboard whose pad holds a file the show has never had, pasted onto the current page.
    const std::string fresh = rig.tone("fresh.wav", 0.3f, 0.2);
    SoundPage copied = s->document().currentPage();
    copied.buttons[1].filePath = fresh;
    copied.buttons[1].duration = 0.2;
    copied.buttons[1].markOut = 0.2;
    copied.buttons[1].effects.volume = 1.0f;
    s->editing().setPageClipboard(copied);
    rig.prompter->alertAnswers.push_back("Paste");
    s->editing().pastePage(0);
    ASSERT_EQ(s->document().currentPage().buttons[1].filePath, fresh);
    ASSERT_TRUE(readAll());
    EXPECT_TRUE(cached(fresh)) << "the pasted page's new file was not read ahead";
    EXPECT_TRUE(cached(a));

    // Its fire starts within the call: no read of the disk first.
    rig.hardware->clearCapture();
    s->playback().fire(s->document().currentPage().buttons[1]);
    rig.advance(0.1);
    EXPECT_NEAR(rig.levelAt(0.05), 0.3f, 0.02);
}

} // namespace
