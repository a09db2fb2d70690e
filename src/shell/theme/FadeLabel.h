#pragma once
// A one-line text label whose changes of text cross-fade: the text that leaves fades out while the new
// one fades in. A change that arrives mid-fade starts from what is on screen, so nothing jumps back.
#include <QLabel>

#include <vector>

#include "shell/theme/QVMotion.h"

namespace qv {

class MotionValue;

class FadeLabel : public QLabel {
    Q_OBJECT
public:
    explicit FadeLabel(QWidget* parent = nullptr);

    void setCurve(const MotionCurve& curve) { curve_ = curve; }
    /// Shows `text`, fading from the text shown now; the same text changes nothing.
    void fadeTo(const QString& text);

    struct Layer {
        QString text;
        double opacity = 1;
    };
    /// What is drawn now, back to front; one layer at full opacity at rest.
    std::vector<Layer> layers() const;
    MotionValue* motion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MotionCurve curve_ = QVMotion::fade();
    MotionValue* motion_;
    /// The texts leaving, each with the opacity it had when the fade towards the current text began.
    std::vector<Layer> leaving_;
};

} // namespace qv
