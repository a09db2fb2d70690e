#pragma once
// A titled section of the channel strip with an on/off switch (the dynamics page's gate, compressor and
// limiter): the switch and its "On"/"Off" label answer at once and the whole section dims while off; the
// owner hears the change on the next loop turn and its value, when it changes, is shown again.
#include "audio_editor/views/InstantControls.h"

#include <QWidget>

#include <functional>

class QLabel;
class QGraphicsOpacityEffect;

namespace qv::audioeditor {

class EngagedSection : public QWidget {
    Q_OBJECT
public:
    static constexpr double kOffOpacity = 0.55;

    /// `content` is the section's controls, placed below the header (owned by the section).
    EngagedSection(const QString& title, bool enabled, std::function<void(bool)> apply, QWidget* content,
                   QWidget* parent = nullptr);

    /// The shown engaged state.
    bool isOn() const { return on_; }
    /// The owner's value; a change of it that differs from the shown state replaces that state.
    void setEngaged(bool enabled);
    double shownOpacity() const;

    InstantSwitch* engageSwitch() const { return switch_; }
    QLabel* stateLabel() const { return state_; }
    QWidget* content() const { return content_; }

signals:
    /// The shown state changed (the content may show itself accordingly).
    void shownChanged(bool on);

private:
    void show(bool on);
    void handOverShown();

    bool enabled_;
    bool on_;
    RefreshOnce handOver_{this, [this] { handOverShown(); }}; // the shown state, on the next loop turn
    std::function<void(bool)> apply_;
    InstantSwitch* switch_ = nullptr;
    QLabel* state_ = nullptr;
    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
};

} // namespace qv::audioeditor
