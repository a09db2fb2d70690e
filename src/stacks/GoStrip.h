#pragma once
// The top row of the sequence column: GO, CLEAR and the standby readout (STANDBY, RUNNING and SHOW
// badges, then the standby step's number and title, or why there is none). It shows the store's state
// only and repaints when the playhead, the running flag, the mode or the stack changes.
#include <QWidget>

namespace qv {

class CueStacks;
class Playback;
class QVButton;
class ShowDocument;
class ViewServices;

namespace stacks {

class StandbyReadout : public QWidget {
    Q_OBJECT
public:
    StandbyReadout(const CueStacks& stacks, const ShowDocument& document, QWidget* parent = nullptr);
    /// The badges shown, left to right.
    QStringList badges() const;
    QString text() const;
    QSize sizeHint() const override { return {300, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const CueStacks& stacks_;
};

class GoStrip : public QWidget {
    Q_OBJECT
public:
    GoStrip(Playback& playback, const CueStacks& stacks, const ShowDocument& document, ViewServices& services,
            QWidget* parent = nullptr);
    QVButton* goButton() const { return go_; }
    QVButton* clearButton() const { return clear_; }
    StandbyReadout* readout() const { return readout_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    Playback& playback_;
    ViewServices& services_;
    QVButton* go_;
    QVButton* clear_;
    StandbyReadout* readout_;
};

} // namespace stacks
} // namespace qv
