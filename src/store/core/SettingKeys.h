#pragma once
// The store's own settings keys with their defaults and clamps (the interface preferences of the model's
// records keep their keys in model/UIPrefs.h). A stored number not greater than 0 reads as absent where a
// key is positive-only: older files wrote 0 for "not set".
#include "platform/settings/SettingKey.h"

namespace qv::setting {

// ---- Transport
inline const BoolKey multiPlay{"qv.multiPlay", true};
inline const BoolKey quantizeStack{"qv.quantizeStack", false};
inline const DoubleKey quantizeBPM{"qv.quantizeBPM", 120, 40, 300, true};
inline const StringKey quantizeGrid{"qv.quantizeGrid", "beat"};
inline const BoolKey instantPlay{"qv.instantPlay", true};
inline const StringKey padSecondPress{"qv.padSecondPress", "stack"};
inline const BoolKey volumeNorm{"qv.volumeNorm", true};
inline const BoolKey monitorMode{"qv.monitorMode", false};
inline const StringKey spaceBarAction{"qv.spaceBarAction", "stack"};
inline const BoolKey folderDropSpill{"qv.folderDropSpill", true};

// ---- Workspace sizes and pad look
inline const DoubleKey stripHeight{"qv.ui.stacks.stripH", 40, 28, 120, true};
inline const DoubleKey heroHeight{"qv.ui.board.heroH", 86, 28, 140, true};
inline const DoubleKey padFont{"qv.ui.board.padFont", 11, 9, 18, true};
// A gap of 0 is a choice of the Board pane, not "not set".
inline const DoubleKey padGap{"qv.ui.board.padGap", 4, 0, 16};
inline const DoubleKey padCorner{"qv.ui.board.padCorner", 8, 2, 16, true};
inline const DoubleKey padInner{"qv.ui.board.padInner", 8, 2, 16, true};
inline const DoubleKey listFont{"qv.ui.stacks.listFont", 12.5, 10, 20, true};
inline const BoolKey showTrackBPM{"qv.ui.showTrackBPM", false};
inline const BoolKey colBpm{"qv.ui.stacks.col.bpm", false};

// ---- Cue numbers
inline const DoubleKey numberIncrement{"qv.ui.stacks.numberIncrement", 1, std::nullopt, std::nullopt, true};

// ---- Recovery snapshots
inline const IntKey recoveryIntervalMinutes{"qv.recoveryIntervalMinutes", 5, 1, 60};
inline const IntKey recoveryKeepCount{"qv.recoveryKeepCount", 10, 3, 30};

// ---- LAN control host (the port is checked when read: a stored port outside 1…65535 is ignored)
inline const BoolKey remoteEnabled{"qv.remote.enabled", false};
inline const IntKey remotePort{"qv.remote.port", 7473};
inline const BoolKey remoteBonjour{"qv.remote.bonjour", true};
/// Where earlier versions kept the access token in clear; moved into the keyring when found.
inline const StringKey legacyRemoteToken{"qv.remote.token", ""};

// ---- Saved layouts
inline const StringKey activeViewLayout{"qv.ui.activeViewLayout", ""};
inline const StringKey activeFactoryLayout{"qv.ui.activeFactoryLayout", ""};

} // namespace qv::setting
