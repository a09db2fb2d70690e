#pragma once
// The update checks' own settings keys: the operator's preferences (the update manager's; the launch check
// reads them) and the date of the last check that reached the feed (the updater's).
#include "platform/settings/SettingKey.h"

namespace qv::setting {

inline const BoolKey updatesCheckOnLaunch{"qv.updates.checkOnLaunch", false};
inline const BoolKey updatesPeriodicChecks{"qv.updates.periodicChecks", true};
inline const StringKey updatesFrequency{"qv.updates.frequency", "daily"};
/// When the last check that reached the feed ended, ISO 8601 in UTC; empty before the first.
inline const StringKey updatesLastCheckDate{"qv.updates.lastCheckDate", ""};

} // namespace qv::setting
