#pragma once
// Stands in for a piece of the window whose folder is not built yet: a quiet panel with the piece's name
// and one line on what it will do, so nothing opens onto a blank space.
#include <QString>
#include <QWidget>

namespace qv {

class PlaceholderPanel : public QWidget {
    Q_OBJECT
public:
    PlaceholderPanel(QString title, QString description, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    void setText(QString title, QString description);
    QSize sizeHint() const override { return {240, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString description_;
};

} // namespace qv
