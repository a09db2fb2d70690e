#pragma once
// A small capsule badge ("Unsaved") that comes and goes with a fade combined with a scale.
#include <QLabel>

#include "shell/theme/QVMotion.h"

namespace qv {

class MotionPresence;

class PresenceBadge : public QLabel {
    Q_OBJECT
public:
    PresenceBadge(const QString& text, const QColor& fill, const QColor& ink, const MotionCurve& curve,
                  QWidget* parent = nullptr);

    /// Shows or hides the badge, animated while the window is on screen.
    void setPresent(bool present);
    MotionPresence* presence() const { return presence_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    MotionPresence* presence_;
};

} // namespace qv
