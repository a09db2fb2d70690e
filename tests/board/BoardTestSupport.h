#pragma once
// The board's views over a store on the demo show: pads with audio, firing one until it sounds.
#include <QMenu>
#include <QTest>

#include <vector>

#include "engine/AudioEngine.h"
#include "shell/ShellTestSupport.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"

namespace qv::test {

struct BoardFixture : ShellFixture {
    /// The current page's pads that have audio, in page order.
    std::vector<SoundButton> padsWithAudio() {
        std::vector<SoundButton> out;
        for (const auto& b : store().document().currentPage().buttons)
            if (hasFile(b) && b.kind == ButtonKind::sound) out.push_back(b);
        return out;
    }
    /// Fires the pad and runs the device until it sounds.
    void fireUntilSounding(const SoundButton& pad) {
        store().playback().fire(pad);
        ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pad.id); }));
        rig.advance(0.05);
    }
    /// The rendered output's peak over the last `seconds` of rendering.
    float renderedPeak(double seconds) {
        rig.hardware->clearCapture();
        rig.advance(seconds);
        float peak = 0;
        for (int c = 0; c < 2; ++c)
            for (float v : rig.channel(c))
                peak = std::max(peak, std::abs(v));
        return peak;
    }
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    /// The menu's item texts, "—" for a separator.
    static QStringList texts(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? "—" : a->text());
        return out;
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

} // namespace qv::test
