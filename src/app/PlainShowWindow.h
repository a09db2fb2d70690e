#pragma once
// The main show window until the shell's own window takes its place: the menu bar, what exists of the
// show (its title, the current board and page, the page's pads, drawn in the show's theme colours) and
// the store's status line. Closing it asks the application to quit, as the Quit command does.
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "model/SoundButton.h"

class QLabel;

namespace qv {
class AppStore;
}

namespace qv::app {

/// Draws one pad as the board does: its colour, title, subtitle and length, lit while it sounds.
void paintPadTile(QPainter& painter, const QRectF& rect, const AppStore& store, const SoundButton& pad);

/// One pad on its own, for the board proof's tile picture.
class PadTileView final : public QWidget {
public:
    PadTileView(const AppStore& store, SoundButton pad, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const AppStore& store_;
    SoundButton pad_;
};

/// The main window's content: the show's title line and the current page's pads.
class ShowContentView final : public QWidget {
public:
    explicit ShowContentView(AppStore& store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppStore& store_;
};

class PlainShowWindow final : public QMainWindow {
public:
    static constexpr QSize kMinimumSize{1280, 800};
    static constexpr QSize kDefaultSize{1440, 900};

    explicit PlainShowWindow(AppStore& store);

    /// Asked when the window is to close; true lets it close (the application is quitting).
    std::function<bool()> onCloseRequest;
    /// Runs each time the window is shown.
    std::function<void()> onShown;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AppStore& store_;
    QLabel* status_ = nullptr;
};

} // namespace qv::app
