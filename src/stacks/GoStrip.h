#pragma once
// The top row of the sequence column: GO, CLEAR and the standby readout (STANDBY, RUNNING and SHOW
// badges, then the standby step's number and title, or why there is none). It shows the store's state
// only and repaints when the playhead, the running flag, the mode or the stack changes.
#include <QWidget>

namespace qv {

class AppStore;
class QVButton;

namespace stacks {

class StandbyReadout : public QWidget {
    Q_OBJECT
public:
    explicit StandbyReadout(AppStore& store, QWidget* parent = nullptr);
    /// The badges shown, left to right.
    QStringList badges() const;
    QString text() const;
    QSize sizeHint() const override { return {300, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppStore& store_;
};

class GoStrip : public QWidget {
    Q_OBJECT
public:
    explicit GoStrip(AppStore& store, QWidget* parent = nullptr);
    QVButton* goButton() const { return go_; }
    QVButton* clearButton() const { return clear_; }
    StandbyReadout* readout() const { return readout_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    AppStore& store_;
    QVButton* go_;
    QVButton* clear_;
    StandbyReadout* readout_;
};

} // namespace stacks
} // namespace qv
