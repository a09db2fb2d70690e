#pragma once
// The pad grid and the single pad tile made over a whole store, with the groups each takes, as the
// program's entry makes them: for the suites that hand the board's factories to a window or a proof.
#include <QSize>
#include <QWidget>

#include <memory>

#include "board/grid/PadGridView.h"
#include "board/grid/PadTileWidget.h"
#include "store/AppStore.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"

namespace qv::test {

inline QWidget* padGrid(AppStore& s, QWidget* parent) {
    return new PadGridView(s.playback(), s.document(), s.shell(), s.view(), s.media(), s.editing(), s.stacks(), s,
                           parent);
}

inline std::unique_ptr<QWidget> padTile(AppStore& s, const SoundButton& pad, QSize card) {
    return std::make_unique<PadTileWidget>(s.playback(), s.view(), s.shell(), s.document(), pad,
                                           s.media().checks().missing(pad), card);
}

} // namespace qv::test
