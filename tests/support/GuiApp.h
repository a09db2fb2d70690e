#pragma once
// The one QApplication of a widget test binary. It is made on the heap and never destroyed: a
// function-static QApplication is torn down at exit after Qt's own globals (the input devices) and
// crashes the binary after every test has passed.
#include <QApplication>

namespace qv::test {

inline QApplication& guiApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qv_widget_tests";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);
}

/// A base or first member of a fixture whose rig would otherwise make a core application first.
struct GuiFirst {
    GuiFirst() { guiApp(); }
};

} // namespace qv::test
