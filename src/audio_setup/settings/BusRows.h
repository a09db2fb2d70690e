#pragma once
// One output bus on the Patch pane: its name, role and route on the first line; its left and right
// device channels, mute, level, test tone and on switch on the second. The row keeps nothing: refresh()
// reads the bus from the store, and every control edits through it. A channel choice is a patch edit
// (live at once, or a draft for Apply); level, mute and the switch reach the engine at once.
#include <QWidget>

#include "shell/top/PatchViewContext.h"
#include "model/AudioBusId.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace qv {

namespace patch {

class BusNameField;
class ChannelPicker;

class BusRow final : public QWidget {
    Q_OBJECT
public:
    BusRow(AudioBusId bus, const PatchViewContext& groups, QWidget* parent = nullptr);
    /// A row that goes writes nothing: the focus leaving its name field on the way out is no commit.
    ~BusRow() override;

    AudioBusId bus() const { return bus_; }
    /// Reads the bus, its map and the device lists again, without reporting anything as an edit.
    void refresh();

    BusNameField* nameField() const { return name_; }
    QLabel* routeLabel() const { return route_; }
    ChannelPicker* leftPicker() const { return left_; }
    ChannelPicker* rightPicker() const { return right_; }
    QCheckBox* muteBox() const { return mute_; }
    QSlider* levelSlider() const { return level_; }
    QLabel* levelLabel() const { return percent_; }
    QPushButton* toneButton() const { return tone_; }
    QCheckBox* onSwitch() const { return on_; }

    /// The slider's steps over the level 0…1.
    static constexpr int kLevelSteps = 1000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rename(const QString& name);

    AudioBusId bus_;
    PatchViewContext groups_;
    BusNameField* name_ = nullptr;
    QLabel* route_ = nullptr;
    ChannelPicker* left_ = nullptr;
    ChannelPicker* right_ = nullptr;
    QCheckBox* mute_ = nullptr;
    QSlider* level_ = nullptr;
    QLabel* percent_ = nullptr;
    QPushButton* tone_ = nullptr;
    QCheckBox* on_ = nullptr;
};

/// The row of `bus`, named "busRow.<bus>" ("busRow.aux1").
BusRow* busRow(AudioBusId bus, const PatchViewContext& groups, QWidget* parent = nullptr);

} // namespace patch
} // namespace qv
