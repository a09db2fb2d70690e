#pragma once
// The remote handler's faces of a test's store, handed over as the application hands them.
#include "engine/EngineFiring.h"
#include "store/AppStore.h"
#include "store/remote/RemoteHandler.h"

namespace qv::test {

inline RemoteHandler::Faces remoteFaces(AppStore& store) {
    return {store.document(),
            store.editing(),
            store.files(),
            store.playback(),
            store.stacks(),
            store.view(),
            EngineFiring::of(store.engine()),
            store};
}

/// The hosts' handler over the store's faces, answering 503 once the store is gone.
inline RemoteHandler::Function guardedRemote(AppStore& store, std::shared_ptr<const RemoteHostFacts> host = {}) {
    return RemoteHandler::guarded(remoteFaces(store), store, std::move(host));
}

} // namespace qv::test
