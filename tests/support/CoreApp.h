#pragma once
// The one QCoreApplication of a test process that needs no widgets.
#include <QCoreApplication>

namespace qv::test {

/// Makes the application unless one exists (a QApplication made first by a test stays in charge).
inline void ensureCoreApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace qv::test
