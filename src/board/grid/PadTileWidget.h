#pragma once
// One pad tile on its own, painted as the pad grid paints it (the board proof's single-tile picture).
// The widget is the card plus the outline's bleed on every side; it shows the pad and the store's board
// state as they were when it was made.
#include <QSize>
#include <QWidget>

#include <memory>

#include "board/grid/PadTileLook.h"

namespace qv {

class PadTileWidget final : public QWidget {
public:
    PadTileWidget(const AppStore& store, SoundButton pad, QSize card, QWidget* parent = nullptr);

    /// A tile for the board proof: the card at `card` size.
    static std::unique_ptr<QWidget> make(AppStore& store, const SoundButton& pad, QSize card);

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
