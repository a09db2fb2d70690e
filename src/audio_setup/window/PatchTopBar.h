#pragma once
// The top bar of the Audio Patch view: the title block (its subtitle follows live or draft mode), then
// the Live switch, Refresh, Reset defaults, the Presets menu, Apply (draft mode only, "Apply ●" while a
// draft waits) and Close. Each control calls one store operation; the bar redraws from the patch's and
// the show options' change signals and keeps nothing of its own.
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "shell/top/PatchViewContext.h"
#include "platform/core/Uuid.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace qv {

class PatchTopBar final : public QWidget {
    Q_OBJECT
public:
    /// The fixed names the Presets menu saves under.
    static const std::vector<std::string>& presetNames();

    PatchTopBar(PatchViewContext ctx, QWidget* parent = nullptr);

    QCheckBox* liveToggle() const { return live_; }
    QLabel* subtitle() const { return subtitle_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* presetsButton() const { return presets_; }
    /// The Presets menu as it stands (built anew after the event that changed the saved presets).
    QMenu* presetsMenu() const { return menu_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshPresets();

    PatchViewContext ctx_;
    QLabel* subtitle_ = nullptr;
    QCheckBox* live_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* presets_ = nullptr;
    QMenu* menu_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* close_ = nullptr;
    /// The presets the menu lists (id and name), to rebuild it only when they change.
    std::vector<std::pair<Uuid, std::string>> listed_;
    bool menuBuilt_ = false;
};

} // namespace qv
