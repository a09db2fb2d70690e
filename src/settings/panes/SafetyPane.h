#pragma once
// The Safety pane: the live rules the program keeps (the Esc rule naming the fade-out default as it is set
// now), and three emergency controls that act
// at once: a hard stop of all audio, a MIDI panic and the MIDI master switch. It owns no setting and marks
// nothing in the show as changed; the switch and the panic button follow the MIDI service.
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class Playback;
class ShellState;
class ViewServices;

class SafetyPane final : public QWidget {
    Q_OBJECT
public:
    SafetyPane(Playback& playback, ShellState& shell, ViewServices& services, QWidget* parent = nullptr);

    /// The rules of the "Non-negotiables" card, in order; "%1" in the Esc rule is the fade-out default.
    static const std::array<const char*, 9> kRules;
    /// The Esc rule with the fade-out default of that many seconds ("default 1.1s").
    static QString escRule(double fadeOutSeconds);

    QPushButton* stopAllButton() const { return stopAll_; }
    QPushButton* midiPanicButton() const { return panic_; }
    QCheckBox* midiMasterToggle() const { return master_; }

protected:
    /// The service may have changed its switch without the store; the pane reads it again when shown.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Playback& playback_;
    QPushButton* stopAll_ = nullptr;
    QPushButton* panic_ = nullptr;
    QCheckBox* master_ = nullptr;
    QLabel* escRule_ = nullptr;
};

} // namespace qv
