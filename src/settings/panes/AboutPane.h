#pragma once
// The About pane of the settings hub: one card naming the product, what it is for, its publisher, the
// installed version and the support contact. Read-only.
#include <QString>
#include <QWidget>

namespace qv {

class AboutPane final : public QWidget {
    Q_OBJECT
public:
    explicit AboutPane(QWidget* parent = nullptr);

    /// The application's version, else the version this library was built as.
    static QString installedVersion();
};

} // namespace qv
