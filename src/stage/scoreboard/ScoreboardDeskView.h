#pragma once
// The operator's scoreboard desk: pushes the scoreboard to the house display or closes it, and edits the
// team names, the scores, the period, the game clock and the line under the board. Every edit goes
// straight into the show options through the store (persisted at once, so the board follows as it is
// typed); the desk keeps no state and redraws from the store's change signals.
#include <QWidget>

class QLabel;
class QLineEdit;

namespace qv {

class Clocks;
class QVButton;
class ShowDocument;
class StageOutputs;

class ScoreboardDeskView final : public QWidget {
    Q_OBJECT
public:
    /// `outputs` opens and closes the scoreboard window; without it the push button is disabled.
    ScoreboardDeskView(Clocks& clocks, ShowDocument& document, StageOutputs* outputs, QWidget* parent = nullptr);

    struct Team {
        QLineEdit* name = nullptr;
        QLabel* score = nullptr;
        QVButton* minus = nullptr;
        QVButton* plus = nullptr;
    };
    const Team& home() const { return home_; }
    const Team& away() const { return away_; }
    QVButton* pushButton() const { return push_; }
    QLineEdit* periodField() const { return period_; }
    QLineEdit* lineField() const { return line_; }
    QLabel* clockText() const { return clock_; }
    QVButton* clockButton() const { return clockButton_; }

    /// Reads the store; a field being typed in keeps its text.
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QWidget* teamCard(Team& team, const QString& title, const QColor& accent, bool isHome);

    Clocks& clocks_;
    ShowDocument& document_;
    StageOutputs* outputs_;
    Team home_, away_;
    QVButton* push_ = nullptr;
    QLineEdit* period_ = nullptr;
    QLineEdit* line_ = nullptr;
    QLabel* clock_ = nullptr;
    QVButton* clockButton_ = nullptr;
};

} // namespace qv
