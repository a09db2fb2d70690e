#pragma once
// The board proof's text report: what the show and the store hold, one labelled line each, for a person
// or a script to compare between runs. Main thread (it reads the store).
#include <string>

#include "platform/core/Date.h"

namespace qv {
class AppStore;
}

namespace qv::app {

/// Lines joined by line feeds, with a final line feed. `version` empty: "?".
std::string boardProofReport(const AppStore& store, const Date& now, const std::string& version);

} // namespace qv::app
