#pragma once
// Small pieces the Cue Editor's tab pages share: the dark card, the mini bordered button and the checkbox
// in the pages' sizes. Main thread only.
#include <QCheckBox>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace qv {

class QVButton;

/// Content padded 8 pt on the dark card fill (26, 32, 48) with 4 pt corners. Add to `content()`.
class TabCard : public QWidget {
    Q_OBJECT
public:
    explicit TabCard(QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* content_;
};

/// A bordered button of mini size.
QVButton* miniButton(const QString& title, QWidget* parent = nullptr);
/// A checkbox with its label in `pointSize`.
QCheckBox* tabCheckBox(const QString& title, double pointSize, QWidget* parent = nullptr);

} // namespace qv
