#pragma once
// The application's answers to the desktop: what to do when it becomes active, and whether it may quit.
// It refers to the store without owning it, from the moment the main window was first shown; before
// that, and after the store is gone, activation does nothing and a quit goes ahead without a question.
#include <QObject>
#include <QPointer>

#include "store/AppStore.h"

namespace qv::app {

class AppDelegate final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Set when the main window is first shown.
    QPointer<AppStore> store;

    /// Each activation warms the current page's audio. (The engine restarts its stopped graphs and
    /// re-asserts its output maps on the same activation by itself, before this runs.)
    void applicationDidBecomeActive();
    /// Ends any modal dialog, dismisses the project sheet, then asks the store (which flushes the draft
    /// and asks about unsaved changes). True: quit now.
    bool applicationShouldTerminate();
};

} // namespace qv::app
