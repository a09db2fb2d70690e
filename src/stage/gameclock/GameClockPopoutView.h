#pragma once
// The floating game clock: the game clock very large, the shot clock under it while the show has one, and
// the clock's everyday controls (run and hold by a click on the time, a button or Space, reset, nudges of
// one and five minutes), the same again in its context menu with "Close Window". Every control calls the
// store's clock operations; the view keeps no state and redraws from the store's change signals. While
// its window is active, the show keyboard leaves Space to it.
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLayout;
class QMenu;

namespace qv {

class Clocks;
class QVButton;
class ShowDocument;

class GameClockPopoutView final : public QWidget {
    Q_OBJECT
public:
    /// `closeWindow` closes the window the view is the content of (its menu's "Close Window").
    GameClockPopoutView(Clocks& clocks, const ShowDocument& document, std::function<void()> closeWindow,
                        QWidget* parent = nullptr);

    QLabel* stateWord() const { return state_; }
    QVButton* gameReadout() const { return game_; }
    QVButton* shotReadout() const { return shot_; }
    QVButton* startPauseButton() const { return startPause_; }
    QVButton* resetButton() const { return reset_; }
    /// −5 min, −1 min, +1 min, +5 min.
    const std::array<QVButton*, 4>& nudgeButtons() const { return nudges_; }
    /// The context menu as a right-click opens it, owned by `parent`.
    QMenu* contextMenu(QWidget* parent);

    /// Reads the clocks and the options; changes only what differs.
    void refresh();

    /// The window's design size: the point sizes, gaps and insets are for it. At another size the whole
    /// view is laid out at its scale (the shorter way fitted), the time then filling what is left.
    static constexpr QSize kDesignSize{520, 280};
    /// The scale the view is laid out at now.
    double layoutScale() const { return scale_; }

    QSize sizeHint() const override { return kDesignSize; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void fitGameReadout();
    /// Sizes every text, gap and inset for `scale` of the design.
    void applyScale(double scale);

    Clocks& clocks_;
    const ShowDocument& document_;
    std::function<void()> closeWindow_;
    QLayout* header_ = nullptr;
    QLayout* buttons_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* state_ = nullptr;
    QWidget* divider_ = nullptr;
    double scale_ = 1;
    QVButton* game_ = nullptr;
    QVButton* shot_ = nullptr;
    QVButton* startPause_ = nullptr;
    QVButton* reset_ = nullptr;
    std::array<QVButton*, 4> nudges_{};
};

/// Makes the view the content of the game clock pop-out that the shell opens (GameClockPopOut).
void installGameClockPopoutView();

} // namespace qv
