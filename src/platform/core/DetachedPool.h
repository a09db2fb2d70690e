#pragma once
// A thread pool that quitting never waits for. Work on files outside the program's keeping (a folder
// walk, a copy, a scan of a network mount) can block in the file system for good, and Qt's global pool
// is waited for when the application object goes. The pool is never destroyed and its threads never
// expire, so none wakes while the process ends; its work holds what it uses (copies, shared pointers),
// never the object that started it.
#include <QThreadPool>

namespace qv {

inline QThreadPool& detachedPool() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setExpiryTimeout(-1);
        // Room for the walks of folders that stopped answering beside those that still do.
        p->setMaxThreadCount(256);
        return p;
    }();
    return *pool;
}

} // namespace qv
