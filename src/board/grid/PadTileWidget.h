#pragma once
// One pad tile on its own, painted as the pad grid paints it (the board proof's single-tile picture).
// The widget is the card plus the outline's bleed on every side; it shows the pad and the store's board
// state as they were when it was made, with the warning of a missing file as last found (MediaChecks).
#include <QSize>
#include <QWidget>

#include "board/grid/PadTileLook.h"

namespace qv {

class PadTileWidget final : public QWidget {
public:
    PadTileWidget(const Playback& playback, const ViewPrefs& view, const ShellState& shell,
                  const ShowDocument& document, SoundButton pad, bool missingFile, QSize card,
                  QWidget* parent = nullptr);

    QSize sizeHint() const override;
    const PadTileLook& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SoundButton pad_;
    PadBoardState board_;
    PadTileLook look_;
    QSize card_;
};

} // namespace qv
