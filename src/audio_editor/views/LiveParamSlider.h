#pragma once
// One parameter row of the channel strip's dynamics and imaging pages: title, slider, value text. The
// owner hears every drag step (for the live preview) and one commit on release; the row shows the value
// under the hand until then and keeps showing the released value while the model catches up. Model
// changes are ignored during a drag and below 0.001 while idle.
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace qv::audioeditor {

class EditorGrabSlider;

class LiveParamSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    /// Model changes this small do not move an idle row.
    static constexpr double kFollowTolerance = 0.001;

    /// `format` is a printf format taking the one double shown (e.g. "%.1f ms"); a value that is not a
    /// finite number shows as `lo`.
    LiveParamSlider(const QString& title, double value, double lo, double hi, const char* format,
                    std::function<void(double)> onLive, std::function<void(double)> onCommit,
                    QWidget* parent = nullptr);

    /// The model's value (not a finite number: ignored).
    void setValue(double value);
    /// The drag's value while one runs, else the held value.
    double shownValue() const { return drag_.value_or(held_); }
    bool editing() const { return editing_; }
    QString valueText() const;

    EditorGrabSlider* slider() const { return slider_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* valueLabel() const { return value_; }

private:
    void show();

    const char* format_;
    std::optional<double> drag_;
    double held_;
    bool editing_ = false;
    std::function<void(double)> onLive_;
    std::function<void(double)> onCommit_;
    QLabel* title_ = nullptr;
    EditorGrabSlider* slider_ = nullptr;
    QLabel* value_ = nullptr;
};

} // namespace qv::audioeditor
