#pragma once
// The MIDI pane: the master, input and output switches, the port pickers, global learn, the transport
// command map of the open show, the per-pad map sheet, the panic and the recent activity. The switches,
// ports, read-outs and log are the MIDI service's; learn, the map sheet and the command bindings the
// store's. The pane follows their change signals and keeps nothing.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

namespace qv {

class CueStacks;
class MidiService;
class Playback;
class ShellState;
class ShowDocument;
class ShowEditing;

class MidiPane final : public QWidget {
    Q_OBJECT
public:
    struct Groups {
        ShowDocument& document;
        ShowEditing& editing;
        Playback& playback;
        CueStacks& stacks;
        ShellState& shell;
    };
    MidiPane(MidiService& midi, Groups groups, QWidget* parent = nullptr);

    /// The Activity card shows this many of the newest log lines.
    static constexpr int kShownLogLines = 20;

    QCheckBox* masterToggle() const { return master_; }
    QCheckBox* inputToggle() const { return input_; }
    QCheckBox* outputToggle() const { return output_; }
    QComboBox* inputPicker() const { return inputPort_; }
    QComboBox* outputPicker() const { return outputPort_; }
    QPushButton* learnButton() const { return learn_; }
    QPushButton* commandMenuButton() const { return commandMenu_; }
    QLabel* lastLearnedLabel() const { return lastLearned_; }
    QLabel* lastEventLabel() const { return lastEvent_; }
    QListView* activityView() const { return activity_; }
    /// The lines the Activity card shows, newest first.
    QStringList shownActivity() const;

private:
    void refresh();
    void refreshPorts();
    void refreshBindings();

    MidiService& midi_;
    Groups g_;
    QCheckBox* master_ = nullptr;
    QCheckBox* input_ = nullptr;
    QCheckBox* output_ = nullptr;
    QComboBox* inputPort_ = nullptr;
    QComboBox* outputPort_ = nullptr;
    QPushButton* learn_ = nullptr;
    QPushButton* commandMenu_ = nullptr;
    QLabel* lastLearned_ = nullptr;
    QLabel* lastEvent_ = nullptr;
    QVBoxLayout* bindings_ = nullptr;
    QStringListModel* activityLines_ = nullptr;
    QListView* activity_ = nullptr;
};

} // namespace qv
