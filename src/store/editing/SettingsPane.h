#pragma once
// The panes of the settings hub that the store opens it on.
namespace qv {

enum class SettingsPane { general, remote, audioPatch };

} // namespace qv
