#pragma once
// The content of the Audio Patch window: one column, without gaps, of the top bar, the health banner
// (only while it has something to say), a rule, the device timing strip, a rule, the working area (the
// routing matrix, a 1 px rule and the 260 px bus mix strip), a rule and the bottom bar, on the
// application background. Each time it is shown it asks for fresh device lists and brings the I/O
// configuration into a shape the regions can show (bus maps and buses completed, a house device chosen
// when none is, the buffer on an accepted size) without marking, applying or saving anything.
#include <QWidget>

#include <vector>

#include "shell/top/PatchViewContext.h"
#include "model/ShowOptions.h"

namespace qv {

class PatchHealthBanner;
class PatchTopBar;

class AudioPatchView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{1000, 660};

    AudioPatchView(PatchViewContext ctx, QWidget* parent = nullptr);

    PatchTopBar* topBar() const { return topBar_; }
    PatchHealthBanner* healthBanner() const { return banner_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void appear();
    void refreshBanner();

    PatchViewContext ctx_;
    PatchTopBar* topBar_ = nullptr;
    PatchHealthBanner* banner_ = nullptr;
};

} // namespace qv
