#pragma once
// The board's middle column: the stage hero at the operator's height with its drag handle, the mode
// strip, and the pad grid of the current page filling the rest. Each piece shows only while its
// view-chrome flag is set. While the hero handle is dragged the moving height stays here and reaches
// the store once, on release; the grid is made afresh for each page.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/core/Uuid.h"

namespace qv {

class Clocks;
class MediaOps;
class ModeStrip;
class Playback;
class ShellState;
class ShowDocument;
class SizeDragHandle;
class StageHero;
class ViewPrefs;
class ViewServices;

class CenterStage : public QWidget {
    Q_OBJECT
public:
    /// Makes the pad grid of the store's current page.
    using GridFactory = std::function<QWidget*(QWidget* parent)>;

    /// Below this hero height the hero shows its one-line strip.
    static constexpr double kCollapseBelow = 42;
    static constexpr double kHeroMin = 28, kHeroMax = 140, kHeroStep = 2;

    /// The playback, clocks, shell state and media groups reach the stage hero and the mode strip.
    CenterStage(ViewPrefs& view, const ShowDocument& document, Playback& playback, Clocks& clocks, ShellState& shell,
                MediaOps& media, ViewServices& services, GridFactory grid, QWidget* parent = nullptr);

    StageHero* hero() const { return hero_; }
    SizeDragHandle* heroHandle() const { return handle_; }
    ModeStrip* modeStrip() const { return strip_; }
    QWidget* grid() const { return grid_; }
    /// The hero height shown: the dragged one during a drag, else the store's.
    double heroHeight() const;
    const std::optional<double>& liveHeroHeight() const { return liveHeroHeight_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void placeChildren();
    void followPage();

    ViewPrefs& view_;
    const ShowDocument& document_;
    GridFactory makeGrid_;
    StageHero* hero_ = nullptr;
    SizeDragHandle* handle_ = nullptr;
    ModeStrip* strip_ = nullptr;
    QPointer<QWidget> grid_;
    std::optional<Uuid> gridPage_;
    std::optional<double> liveHeroHeight_;
};

} // namespace qv
