// The pad grid on the offscreen platform over a store on the dummy device's manual clock:
//  1. one repaint of a full 12 × 14 page at 1440 × 900 with twelve pads playing (their progress rings
//     and levels drawn), into an offscreen raster image, in milliseconds;
//  2. a synthetic mouse click on a tile to the store's fire call returning, in milliseconds.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "board/grid/PadGridView.h"
#include "engine/AudioEngine.h"
#include "shell/theme/QVMotion.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kColumns = 12;
constexpr int kRows = 14;
constexpr int kPlaying = 12;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Bench : StoreRig {
    TempFolder media;
    AppStore* s = nullptr;
    std::vector<SoundButton> pads;

    /// Every pad plays a cached file of `padSeconds`.
    explicit Bench(double padSeconds) {
        s = &start();
        s->playback().modes().setVolumeNorm(false);
        s->playback().modes().setInstantPlay(true);
        // Every pad titled, with a length, a file and some with keys, loops and MIDI, as a full show has.
        const auto path = (media / "tone.wav").string();
        writeWav(path, std::vector<std::vector<float>>(2, std::vector<float>(std::size_t(kRate * padSeconds), 0.2f)),
                 int(kRate), 32, true);
        s->engine().prefetch({path});
        waitFor([&] { return s->engine().bufferIfCached(path).has_value(); });
        ShowSet show;
        show.name = "Bench";
        SoundGroup board;
        board.letter = "A";
        SoundPage page;
        page.name = "Full";
        page.columns = kColumns;
        page.rows = kRows;
        page.ensureCapacity();
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            auto& b = page.buttons[i];
            b.title = "Pad " + std::to_string(i + 1) + (i % 3 == 0 ? " with a longer title" : "");
            b.subtitle = i % 4 == 0 ? "Subtitle" : "";
            b.filePath = path;
            b.duration = padSeconds;
            b.loop = i % 7 == 0;
            if (i % 5 == 0) b.hotkey = std::string(1, char('a' + i % 26));
            if (i % 6 == 0) b.midi->inNote = std::uint8_t(36 + i % 40);
        }
        board.pages.push_back(page);
        show.groups.push_back(board);
        show.stacks = std::vector<Quorvale>{Quorvale{}};
        s->document().setShow(std::move(show));
        settle();
        pads = s->document().currentPage().buttons;
    }
};

void frame() {
    Bench b(10); // long enough to keep twelve pads sounding through the frames measured
    PadGridView grid(b.s->playback(), b.s->document(), b.s->shell(), b.s->view(), b.s->media(), b.s->editing(),
                     b.s->stacks(), *b.s);
    grid.resize(1440, 900);
    grid.show();
    for (int i = 0; i < kPlaying; ++i)
        b.s->playback().fire(b.pads[std::size_t(i * 13 % b.pads.size())]);
    b.advance(0.5);
    grid.refresh();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&image); // fills the tiles' caches
    std::vector<double> times;
    for (int trial = 0; trial < 200; ++trial) {
        b.advance(1.0 / 30); // the interface timer ticks; rings and levels move
        const auto t0 = std::chrono::steady_clock::now();
        grid.render(&image);
        times.push_back(seconds(t0));
    }
    int sounding = 0;
    for (const auto& p : b.pads)
        sounding += b.s->engine().isButtonPlaying(p.id) ? 1 : 0;
    std::printf("grid frame (12 x 14 at 1440 x 900, %d pads sounding): median %.3f ms, best %.3f ms, worst %.3f ms\n",
                sounding, median(times) * 1e3, *std::min_element(times.begin(), times.end()) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3);
    std::printf("figure ui_board_grid_frame_ms %.3f ms target <=4\n", median(times) * 1e3);
}

/// The median time of a click on a tile to the store's fire returning, for pads of `padSeconds`.
double clickToFire(double padSeconds) {
    Bench b(padSeconds);
    PadGridView grid(b.s->playback(), b.s->document(), b.s->shell(), b.s->view(), b.s->media(), b.s->editing(),
                     b.s->stacks(), *b.s);
    grid.resize(1440, 900);
    grid.show();
    grid.refresh();
    const QPoint at = grid.tileRect(20).center().toPoint();
    const SoundButton pad = grid.padAt(20);
    std::vector<double> times, presses, direct;
    for (int trial = 0; trial < 400; ++trial) {
        const auto t0 = std::chrono::steady_clock::now();
        QTest::mousePress(&grid, Qt::LeftButton, {}, at);
        presses.push_back(seconds(t0));
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, at); // the click fires when it ends
        times.push_back(seconds(t0));
        b.advance(256 / StoreRig::kRate);
        // The same primary action called on the store directly, for comparison.
        const auto t1 = std::chrono::steady_clock::now();
        b.s->playback().padPrimaryAction(pad);
        direct.push_back(seconds(t1));
        b.advance(256 / StoreRig::kRate);
        if (trial % 2 == 1) {
            b.s->playback().stopAllSounds(false);
            b.advance(0.01);
        }
    }
    std::printf("click to fire returned (%.0f s pads): median %.3f ms (press alone %.3f ms), worst %.3f ms; the "
                "store's primary action called directly: median %.3f ms\n",
                padSeconds, median(times) * 1e3, median(presses) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3, median(direct) * 1e3);
    return median(times);
}

} // namespace

int main() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    guiApp();
    QVMotion::setAnimationsEnabled(false);
    frame();
    // A cue of a few seconds, as the stock pads are, and the same click on pads of half a minute: a fire
    // of a cached file must cost the same whatever its length.
    const double click = clickToFire(4);
    const double longClick = clickToFire(30);
    std::printf("figure ui_click_to_fire_call_ms %.3f ms target <=1\n", click * 1e3);
    std::printf("figure ui_click_to_fire_call_30s_pad_ms %.3f ms target <=1\n", longClick * 1e3);
    std::printf("figure ui_click_to_fire_30s_vs_4s_pad %.2f ratio target <=1.5\n", longClick / click);
    return 0;
}
