#pragma once
// The context menu of a pad tile, built by a function so that tests read and trigger its actions without
// opening it. Every action is a store call with the pad's id or value.
#include <functional>

#include "model/SoundButton.h"

class QMenu;
class QWidget;

namespace qv {

class CueStacks;
class MediaOps;
class Playback;
class ShellState;
class ShowDocument;
class ShowEditing;
class ViewServices;

/// The menu of `pad` as the tile shows it now; `pickFile` runs the file panel for a pad id.
QMenu* buildPadTileMenu(Playback& playback, const ShowDocument& document, ShellState& shell, MediaOps& media,
                        ShowEditing& editing, CueStacks& stacks, ViewServices& services, const SoundButton& pad,
                        bool isEmptySlot, QWidget* parent, std::function<void(const Uuid&)> pickFile);

} // namespace qv
