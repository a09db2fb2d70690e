// The clip waveform thumbnail: its arithmetic as tables, a generated sine drawn through the store's
// analyser, and loads answered out of order by a scripted LiveSound (only the latest generation is
// applied), with the detail check's debounce on the store clock.
#include "BarsKit.h"

#include <QPromise>

#include <map>

#include "audio_editor/MiniDawWaveGeometry.h"
#include "audio_editor/views/MiniDawWaveThumb.h"
#include "support/IdleLiveSound.h"

namespace qv::barstest {
namespace {

using audioeditor::detailRequest;
using audioeditor::isSparse;
using audioeditor::MiniDawWaveThumb;
using audioeditor::waveOutline;
using audioeditor::WaveThumbInputs;

/// Whole-file peaks of `buckets` buckets rising from 0.1 to 1 across the file.
WaveformPeaksPtr ramp(const std::string& path, int buckets, double duration) {
    auto p = std::make_shared<WaveformPeaks>();
    p->path = path;
    p->duration = duration;
    for (int i = 0; i < buckets; ++i) {
        const float v = 0.1f + 0.9f * float(i) / float(std::max(buckets - 1, 1));
        p->max.push_back(v);
        p->min.push_back(-v);
    }
    return p;
}

WaveformPeaksPtr window(const std::string& path, int buckets, double duration, double start, double end) {
    auto p = std::const_pointer_cast<WaveformPeaks>(ramp(path, buckets, duration));
    p->windowStart = start;
    p->windowEnd = end;
    return p;
}

TEST(ClipWaveGeometry, DetailIsFetchedOnlyWhenTheOverviewIsTooCoarseForTheClip) {
    const auto overview = ramp("/tmp/ten-minutes.wav", 32768, 600);
    EXPECT_TRUE(isSparse(overview.get(), 300, 1));   // about 55 buckets for 450 wanted
    EXPECT_FALSE(isSparse(overview.get(), 300, 540)); // a 9-minute clip
    EXPECT_TRUE(isSparse(nullptr, 300, 1));
    const auto detail = window("/tmp/ten-minutes.wav", 1200, 600, 99.8, 101.2);
    EXPECT_FALSE(isSparse(detail.get(), 300, 1)); // a window around the clip
}

TEST(ClipWaveGeometry, TheDetailWindowIsRoundedWithAMargin) {
    const struct {
        WaveThumbInputs in;
        double pixels;
        double fileDuration;
        double start, end;
        int px;
    } cases[] = {
        {{{}, "f", 10.013, 1.007, false, 0}, 300.2, 600, 9.82, 11.22, 301}, // 1/50 s steps, 20 % margin
        {{{}, "f", -1, 0.01, false, 0}, 10, 600, 0, 0.11, 64},           // 0.05 s (rounded up) at least; 64 px
        {{{}, "f", 9.9, 1, false, 0}, 9000, 10, 9.7, 10, 4096},            // not past the file; 4096 px at most
        {{{}, "f", 2, 4, true, 0}, 300, 3, 1.2, 6.0, 300},                 // a loop may show any part
    };
    for (const auto& c : cases) {
        const auto r = detailRequest(c.in, c.pixels, c.fileDuration);
        EXPECT_NEAR(r.start, c.start, 1e-9) << c.in.sourceOffset;
        EXPECT_NEAR(r.end, c.end, 1e-9) << c.in.sourceOffset;
        EXPECT_EQ(r.pixelWidth, c.px);
    }
}

TEST(ClipWaveGeometry, ColumnsLoopsAndTheFilesEnd) {
    const auto peaks = ramp("f", 1000, 10);
    WaveThumbInputs in{{}, "f", 0, 10, false, 0};
    EXPECT_EQ(waveOutline(*peaks, in, 10, 3000, 60).columns, 600);
    EXPECT_EQ(waveOutline(*peaks, in, 10, 1000, 60).columns, 1000);
    EXPECT_EQ(waveOutline(*peaks, in, 10, 1000, 2).columns, 0); // too flat to draw

    // Twice the file's length, looping: the ramp twice; not looping: the file, then nothing.
    in.clipDuration = 20;
    in.loop = true;
    const auto looped = waveOutline(*peaks, in, 10, 400, 100);
    ASSERT_EQ(looped.top.size(), 400u);
    EXPECT_NEAR(looped.top[10].y, looped.top[210].y, 0.2);
    EXPECT_LT(looped.top[190].y, looped.top[10].y); // louder at the end of each pass
    // Loud first half, quiet second: the columns where a pass ends stay quiet (none spans the whole file).
    auto halves = std::const_pointer_cast<WaveformPeaks>(ramp("f", 1000, 10));
    for (std::size_t i = 0; i < 1000; ++i) halves->max[i] = i < 500 ? 1.0f : 0.1f;
    const auto wrapped = waveOutline(*halves, in, 10, 400, 100);
    ASSERT_EQ(wrapped.top.size(), 400u);
    for (std::size_t i : {195u, 199u, 395u, 399u}) EXPECT_NEAR(wrapped.top[i].y, 50 - 0.1 * 0.92 * 50, 1e-4) << i;
    EXPECT_NEAR(wrapped.top[200].y, 50 - 1.0 * 0.92 * 50, 1e-4);
    in.loop = false;
    const auto once = waveOutline(*peaks, in, 10, 400, 100);
    EXPECT_NEAR(double(once.top.size()), 200, 1);

    // An offset past the end draws from 1 ms before it: the loudest bucket.
    in.sourceOffset = 50;
    in.clipDuration = 0.5;
    const auto past = waveOutline(*peaks, in, 10, 100, 100);
    ASSERT_FALSE(past.top.empty());
    EXPECT_NEAR(past.top.front().y, 50 - 1.0 * 0.92 * 50, 1e-4);
}

/// A LiveSound whose peaks loads answer when the test says so.
class ScriptedLive final : public test::IdleLiveSound {
public:
    struct Load {
        std::string path;
        bool window = false;
        double start = 0, end = 0, pixels = 0;
        std::shared_ptr<QPromise<WaveformPeaksPtr>> promise;
    };
    mutable std::vector<Load> loads;
    std::map<std::string, WaveformPeaksPtr> cachedOverview;

    void answer(std::size_t i, WaveformPeaksPtr peaks) {
        loads.at(i).promise->addResult(std::move(peaks));
        loads.at(i).promise->finish();
    }

    QFuture<WaveformPeaksPtr> overview(const std::string& path) const override { return load({path}); }
    QFuture<WaveformPeaksPtr> peaksWindow(const std::string& path, double start, double end, double pixelWidth, int,
                                          bool) const override {
        return load({path, true, start, end, pixelWidth});
    }
    WaveformPeaksPtr overviewIfCached(const std::string& path) const override {
        auto it = cachedOverview.find(path);
        return it == cachedOverview.end() ? nullptr : it->second;
    }
    double duration(const std::string&) const override { return 10; }


private:
    QFuture<WaveformPeaksPtr> load(Load l) const {
        l.promise = std::make_shared<QPromise<WaveformPeaksPtr>>();
        l.promise->start();
        auto future = l.promise->future();
        loads.push_back(std::move(l));
        return future;
    }
};

class ClipWaveThumb : public ::testing::Test, public EditorRig {
protected:
    ClipWaveThumb() : thumb(live, *store) {
        thumb.resize(400, 60);
        thumb.show();
        settle();
    }
    std::size_t loadsFor(const std::string& path, bool window) const {
        return std::size_t(std::count_if(live.loads.begin(), live.loads.end(),
                                         [&](const auto& l) { return l.path == path && l.window == window; }));
    }
    std::size_t indexOf(const std::string& path, bool window) const {
        for (std::size_t i = live.loads.size(); i-- > 0;)
            if (live.loads[i].path == path && live.loads[i].window == window) return i;
        return SIZE_MAX;
    }

    ScriptedLive live;
    MiniDawWaveThumb thumb;
};

TEST_F(ClipWaveThumb, ShowingAClipAsksForItsOverviewOnce) {
    thumb.hide();
    thumb.setInputs({{}, "/a.wav", 0, 10, false, 400});
    thumb.show();
    settle();
    EXPECT_EQ(loadsFor("/a.wav", false), 1u);
}

TEST_F(ClipWaveThumb, AnEmptyPathDrawsNothingAndLoadsNothing) {
    thumb.setInputs({{}, "", 0, 2, false, 400});
    rig.advance(0.5);
    EXPECT_TRUE(live.loads.empty());
    EXPECT_FALSE(thumb.paintPeaks());
    EXPECT_FALSE(thumb.isPolling());
}

TEST_F(ClipWaveThumb, OnlyTheLatestPathsPeaksAreAppliedWhateverOrderTheyArrive) {
    for (bool laterFirst : {true, false}) {
        const std::string a = laterFirst ? "/a.wav" : "/c.wav", b = laterFirst ? "/b.wav" : "/d.wav";
        thumb.setInputs({{}, a, 0, 10, false, 400});
        thumb.setInputs({{}, b, 0, 10, false, 400});
        EXPECT_FALSE(thumb.paintPeaks()) << "nothing of an earlier file is drawn for the new one";
        const std::size_t ia = indexOf(a, false), ib = indexOf(b, false);
        ASSERT_NE(ia, SIZE_MAX);
        ASSERT_NE(ib, SIZE_MAX);
        if (laterFirst) {
            live.answer(ib, ramp(b, 4096, 10));
            settle();
            live.answer(ia, ramp(a, 4096, 10));
        } else {
            live.answer(ia, ramp(a, 4096, 10));
            settle();
            live.answer(ib, ramp(b, 4096, 10));
        }
        ASSERT_TRUE(settleUntil([&] { return thumb.overviewPeaks() && thumb.overviewPeaks()->path == b; }));
        settle();
        EXPECT_EQ(thumb.paintPeaks()->path, b);
    }
}

TEST_F(ClipWaveThumb, AStaleDetailIsDroppedAndAFreshOneCoveringTheClipIsDrawn) {
    // A 1 s clip in a 10 s file at 400 px: the 4096-bucket overview gives 410 buckets for 600 wanted.
    thumb.setInputs({{}, "/a.wav", 4, 1, false, 400});
    live.answer(indexOf("/a.wav", false), ramp("/a.wav", 4096, 10));
    ASSERT_TRUE(settleUntil([&] { return thumb.overviewPeaks() != nullptr; }));
    rig.advance(MiniDawWaveThumb::kDetailDebounce + 0.01);
    ASSERT_EQ(loadsFor("/a.wav", true), 1u);
    const auto& request = live.loads[indexOf("/a.wav", true)];
    EXPECT_NEAR(request.start, 3.8, 1e-9);
    EXPECT_NEAR(request.end, 5.2, 1e-9);

    // The clip moves on in its file before the answer: a newer check supersedes it.
    thumb.setInputs({{}, "/a.wav", 6, 1, false, 400});
    rig.advance(MiniDawWaveThumb::kDetailDebounce + 0.01);
    ASSERT_EQ(loadsFor("/a.wav", true), 2u);
    live.answer(indexOf("/a.wav", true), window("/a.wav", 1200, 10, 5.8, 7.2));
    ASSERT_TRUE(settleUntil([&] { return thumb.detailPeaks() != nullptr; }));
    const std::uint64_t generation = thumb.detailToken();
    for (std::size_t i = 0; i < live.loads.size(); ++i) // the older answer arrives last
        if (live.loads[i].window && live.loads[i].start == 3.8) live.answer(i, window("/a.wav", 1200, 10, 3.8, 5.2));
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(thumb.detailToken(), generation);
    EXPECT_DOUBLE_EQ(thumb.detailPeaks()->windowStart, 5.8);
    EXPECT_EQ(thumb.paintPeaks(), thumb.detailPeaks());
}

TEST_F(ClipWaveThumb, SmallWidthChangesScheduleNothingLargerOnesACheckAfterTheDebounce) {
    thumb.setInputs({{}, "/a.wav", 4, 1, false, 400});
    live.answer(indexOf("/a.wav", false), ramp("/a.wav", 4096, 10));
    ASSERT_TRUE(settleUntil([&] { return thumb.overviewPeaks() != nullptr; }));
    rig.advance(MiniDawWaveThumb::kDetailDebounce + 0.01);
    const std::size_t checks = loadsFor("/a.wav", true);
    EXPECT_FALSE(thumb.detailCheckPending());

    thumb.resize(440, 60);
    EXPECT_FALSE(thumb.detailCheckPending());
    thumb.resize(460, 60);
    EXPECT_TRUE(thumb.detailCheckPending());
    EXPECT_DOUBLE_EQ(thumb.lastPixelWidth(), 460);
    rig.advance(MiniDawWaveThumb::kDetailDebounce - 0.02);
    EXPECT_EQ(loadsFor("/a.wav", true), checks);
    rig.advance(0.03);
    EXPECT_EQ(loadsFor("/a.wav", true), checks + 1);
    EXPECT_DOUBLE_EQ(live.loads.back().pixels, 460);
}

TEST_F(ClipWaveThumb, AnOverviewBuiltElsewhereIsPickedUpByPolling) {
    thumb.setInputs({{}, "/a.wav", 0, 10, false, 400});
    EXPECT_TRUE(thumb.isPolling());
    thumb.hide();
    EXPECT_FALSE(thumb.isPolling());
    thumb.show();
    EXPECT_TRUE(thumb.isPolling());
    live.cachedOverview["/a.wav"] = ramp("/a.wav", 4096, 10); // another view's load finished
    rig.advance(MiniDawWaveThumb::kPollInterval + 0.01);
    EXPECT_TRUE(thumb.paintPeaks());
    EXPECT_FALSE(thumb.isPolling());
}

class ClipWaveThumbSine : public ::testing::Test, public EditorRig {};

/// Rows of column x in the waveform's fill colour.
int waveRows(const QImage& image, int x) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb c = image.pixel(x, y);
        rows += std::abs(qRed(c) - 126) < 40 && std::abs(qGreen(c) - 200) < 40 && std::abs(qBlue(c) - 240) < 40;
    }
    return rows;
}

TEST_F(ClipWaveThumbSine, DrawsAGeneratedSineThroughTheStoresAnalyser) {
    const fs::path file = swellingSine(rig.folder / "swell.wav", 4);
    // In a clip block's colours, so the picture shows what the timeline would.
    QWidget block;
    block.resize(500, 92);
    block.setStyleSheet("background: #2c4a63;");
    block.setAutoFillBackground(true);
    auto& thumb = *new MiniDawWaveThumb(store->live(), *store, &block);
    thumb.setGeometry(10, 10, 480, 72);
    thumb.setInputs({{}, file.string(), 0, 4, false, 480});
    block.show();
    ASSERT_TRUE(settleUntil([&] { return thumb.overviewPeaks() != nullptr; }));
    EXPECT_NEAR(thumb.fileDuration(), 4, 0.01);
    settle();
    const QImage image = test::savePng(block, "clip-thumbnail-sine").convertToFormat(QImage::Format_ARGB32);
    const QImage own = thumb.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Loud in the middle, quiet at the ends: the outline is tall at the centre and short at the edges.
    auto filledRows = [&](int x) { return waveRows(own, x); };
    EXPECT_GT(filledRows(240), 50);
    EXPECT_LT(filledRows(4), 20);
    EXPECT_GT(filledRows(240), 3 * filledRows(4));
    EXPECT_FALSE(image.isNull());

    // The same file looping in a clip twice its length: two swells, from the shared overview at once.
    thumb.setInputs({{}, file.string(), 0, 8, true, 480});
    ASSERT_TRUE(thumb.paintPeaks());
    settle();
    const QImage looped = thumb.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    test::savePng(block, "clip-thumbnail-sine-looped");
    auto loopedRows = [&](int x) { return waveRows(looped, x); };
    EXPECT_GT(loopedRows(120), 50);
    EXPECT_GT(loopedRows(360), 50);
    EXPECT_LT(loopedRows(240), 20); // where the second pass begins

}

TEST_F(ClipWaveThumbSine, ASecondOfALongFileGetsFinerPeaksAfterTheCheck) {
    // Two minutes at 8 kHz: the overview gives about 270 buckets to a one-second clip 480 points wide.
    const int rate = 8000;
    std::vector<float> tone(std::size_t(120 * rate));
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.5 * std::sin(2 * M_PI * 2 * double(i) / rate));
    const fs::path file = rig.folder / "long.wav";
    test::writeWav(file, {tone}, rate, 16);
    MiniDawWaveThumb thumb(store->live(), *store);
    thumb.resize(480, 72);
    thumb.setInputs({{}, file.string(), 60, 1, false, 480});
    thumb.show();
    ASSERT_TRUE(settleUntil([&] { return thumb.overviewPeaks() != nullptr; }));
    EXPECT_FALSE(thumb.detailPeaks());
    rig.advance(MiniDawWaveThumb::kDetailDebounce + 0.01);
    ASSERT_TRUE(settleUntil([&] { return thumb.detailPeaks() != nullptr; }));
    EXPECT_NEAR(thumb.detailPeaks()->windowStart, 59.8, 0.01);
    EXPECT_NEAR(thumb.detailPeaks()->windowEnd, 61.2, 0.01);
    EXPECT_EQ(thumb.paintPeaks(), thumb.detailPeaks());
    EXPECT_GT(thumb.detailPeaks()->max.size(), 3 * 270u);
}

} // namespace
} // namespace qv::barstest
