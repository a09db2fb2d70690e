#pragma once
// The Audio Editor's instant controls: a switch, a switch-or-checkbox and a channel-mode picker that show
// the operator's choice in the same event, with nothing animated, and only then hand it to their owner,
// whose model update may take a while as the editor rebuilds. The owner passes its value back in; the
// controls follow it when it changes.
#include "model/ChannelMode.h"

#include <QWidget>

#include "shell/frame/RefreshOnce.h"

#include <functional>

namespace qv {
class SegmentedPicker;
}

namespace qv::audioeditor {

/// A 30 × 16 on/off switch that flips on the press itself and then reports the new state.
class InstantSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 30;
    static constexpr int kHeight = 16;
    static constexpr int kKnob = 12;

    explicit InstantSwitch(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    /// The owner's value, shown without being reported.
    void setOn(bool on);
    /// Hears every flip, after the knob has been drawn at its new place.
    void setHandler(std::function<void(bool)> set) { set_ = std::move(set); }
    /// The knob's left edge for the current state (2 off, w − 14 on).
    double knobX() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool on_ = false;
    std::function<void(bool)> set_;
};

/// An on/off value drawn as a switch or a titled checkbox. A click shows the new state at once and hands it
/// to `apply` on the next loop turn; the control follows the owner's value when that changes.
class InstantBool : public QWidget {
    Q_OBJECT
public:
    InstantBool(bool value, const QString& title, bool checkbox, std::function<void(bool)> apply,
                QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    /// The owner's value; a change of it that differs from the shown state replaces that state.
    void setValue(bool value);
    /// Flips the shown state as a click does.
    void click();
    /// The switch of the switch form (nullptr for a checkbox).
    InstantSwitch* switchControl() const { return switch_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void show(bool on);
    void handOverShown();

    bool value_;
    bool on_;
    QString title_;
    bool checkbox_;
    /// The shown state reaches the owner on the next loop turn, once for every flip made before then, so
    /// the click is drawn first and two quick flips that end where they began need not be told.
    RefreshOnce handOver_{this, [this] { handOverShown(); }};
    std::function<void(bool)> apply_;
    InstantSwitch* switch_ = nullptr;
};

/// The five channel modes as one row of segments. A choice that differs from the owner's value is handed
/// to `apply` at once; the owner's changes are shown without being reported.
class InstantMode : public QWidget {
    Q_OBJECT
public:
    InstantMode(ChannelMode value, std::function<void(ChannelMode)> apply, QWidget* parent = nullptr);

    ChannelMode current() const { return current_; }
    void setValue(ChannelMode value);
    /// Chooses a mode as the operator's click does.
    void choose(ChannelMode mode);
    SegmentedPicker* picker() const { return picker_; }

private:
    ChannelMode value_;
    ChannelMode current_;
    std::function<void(ChannelMode)> apply_;
    SegmentedPicker* picker_ = nullptr;
};

} // namespace qv::audioeditor
