#pragma once
// A test's own edit of the show options: stored and persisted (the show turns dirty) as an option edit
// from a settings page is, for setting up a case the views then read.
#include <functional>
#include <utility>

#include "store/document/ShowDocument.h"

namespace qv::test {

inline void editShowOptions(ShowDocument& document, const std::function<void(ShowOptions&)>& edit) {
    ShowOptions options = document.showOptions();
    edit(options);
    document.setShowOptions(std::move(options));
    document.persistShowOptions(true);
}

} // namespace qv::test
