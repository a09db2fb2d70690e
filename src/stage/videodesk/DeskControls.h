#pragma once
// The video desk's own controls: its palette, the bordered buttons, the rounded row panel and the
// switch.
#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace qv {

class QVButton;

namespace desk {

inline const QColor appBg{18, 22, 31};
inline const QColor panel{26, 32, 48};
inline const QColor muted{139, 149, 168};
inline const QColor footerChip{224, 160, 48};

/// A large bordered button; `prominent` fills it with the accent.
QVButton* button(const QString& text, bool prominent, QWidget* parent);

/// A row's ground: a panel-coloured rounded rectangle (radius 10).
class Panel final : public QWidget {
public:
    explicit Panel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

/// An on/off switch: a capsule track with a round knob, accent while on.
class Switch final : public QAbstractButton {
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace desk
} // namespace qv
