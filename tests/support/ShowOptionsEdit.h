#pragma once
// A test's own seeding of the show options, for setting up a case the views then read: the options as a
// show file could hold them, values no control writes included. The store keeps its whole-record setters
// to itself; tests reach them only through here.
#include <functional>
#include <utility>

#include "store/document/ShowDocument.h"

namespace qv::test {

struct ShowOptionsSeed {
    static void set(ShowDocument& document, ShowOptions options) { document.setShowOptions(std::move(options)); }
    static void persist(ShowDocument& document, bool markShowDirty) { document.persistShowOptions(markShowDirty); }
};

/// Published only, as the store holds options it has taken in: nothing persisted, nothing marked.
inline void seedShowOptions(ShowDocument& document, ShowOptions options) {
    ShowOptionsSeed::set(document, std::move(options));
}
inline void seedShowOptions(ShowDocument& document, const std::function<void(ShowOptions&)>& edit) {
    ShowOptions options = document.showOptions();
    edit(options);
    ShowOptionsSeed::set(document, std::move(options));
}

/// Stored and persisted (the show turns dirty) as an option edit from a settings page is.
inline void editShowOptions(ShowDocument& document, const std::function<void(ShowOptions&)>& edit) {
    seedShowOptions(document, edit);
    ShowOptionsSeed::persist(document, true);
}

} // namespace qv::test
