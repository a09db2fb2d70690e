#pragma once
// The settings hub: a header bar with the selected pane's subtitle and a close button, a 200 px sidebar
// of the catalogue's groups and panes, the detail area that shows the selected pane, and a footer with
// the store's status line and "Done". The same view is the "Settings" sheet and the settings window.
//
// The hub's only state is the pane it shows. It takes the store's settingsPane when it comes on screen
// and whenever that changes to a pane while it is shown; a change to none and a sidebar click leave the
// store alone. Closing (close button, Done, Escape, Return) lowers showSetup, then clears settingsPane,
// then dismisses the host. The frame keeps the catalogue's sizes (wider for Devices and Patch) and
// stays centred where the host offers more. Main thread.
#include <QWidget>

#include <functional>
#include <map>

#include "model/SettingsPane.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class ElidedLabel;
class ShellState;

class SettingsHub final : public QWidget {
    Q_OBJECT
public:
    /// Builds a pane's content under `parent`; null for a pane that has none yet.
    using PaneBuilder = std::function<QWidget*(SettingsPane pane, QWidget* parent)>;

    SettingsHub(ShellState& shell, PaneBuilder panes, QWidget* parent = nullptr);

    SettingsPane pane() const { return pane_; }
    /// As a click on the pane's sidebar row: shows it without writing the store.
    void selectPane(SettingsPane pane);
    /// The Devices and Patch panes use the wide frame.
    bool settingsWide() const { return settings_pane::isWide(pane_); }
    void closeSettings();
    /// Called last when the hub closes; by default the hub's window is closed if it is still shown.
    void setDismiss(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }

    struct FrameSize {
        QSize minimum, ideal, maximum;
    };
    static FrameSize frameSize(bool wide);
    /// The sized, centred frame inside the hub.
    QWidget* frame() const { return frame_; }
    QAbstractButton* sidebarRow(SettingsPane pane) const;
    QAbstractButton* closeButton() const { return close_; }
    QPushButton* doneButton() const { return done_; }
    QLabel* subtitleLabel() const;
    QLabel* statusLabel() const;
    /// The router's view of the selected pane (inside the detail area's padding).
    QWidget* detailView() const { return detailView_; }
    QScrollArea* detailArea() const { return detail_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The hub's own colours (its cards share the bar and divider values).
    static QColor windowBackground();  // 18, 23, 34
    static QColor barBackground();     // 26, 32, 48
    static QColor divider();           // 44, 53, 72
    static QColor sidebarBackground(); // 21, 27, 40
    static QColor selectedRow();       // 42, 53, 72

signals:
    void paneChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSidebar();
    QWidget* buildFooter();
    void showPane(SettingsPane pane);
    void route();
    void applyFrame(bool toIdeal);
    void fitHost();
    void followStore();

    ShellState& shell_;
    PaneBuilder panes_;
    std::function<void()> dismiss_;
    SettingsPane pane_ = SettingsPane::general;
    bool shownOnce_ = false;

    QWidget* frame_ = nullptr;
    ElidedLabel* subtitle_ = nullptr;
    ElidedLabel* status_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QPushButton* done_ = nullptr;
    std::map<SettingsPane, QAbstractButton*> rows_;
    QScrollArea* detail_ = nullptr;
    QWidget* detailView_ = nullptr;
};

} // namespace qv
