#pragma once
// Small drawn pieces the manual's blocks are made of: a rounded box that can stripe its rows, a text
// tag (key caps, pills, badge tiles, step discs) and wrapped plain-text labels.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace qv::help {

/// A rounded rectangle with a fill and an outline behind its children. With striping on, the widgets of
/// its layout get row fills by position (even rows lighter), the first one the header fill when asked.
class HelpFrame : public QWidget {
public:
    HelpFrame(QColor fill, QColor outline, double radius, QWidget* parent = nullptr);
    void setStriped(bool striped, bool headerRow = false);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_, outline_;
    double radius_;
    bool striped_ = false;
    bool headerRow_ = false;
};

/// One short text on a rounded fill: a key cap, a pill, a badge tile or a numbered disc.
class HelpTag : public QWidget {
public:
    struct Look {
        QFont font;
        QColor text, fill, outline; // an invalid outline draws none
        double radius = 4;
        int padX = 8, padY = 4;
        QSize fixed; // empty: sized to the text
    };
    HelpTag(QString text, Look look, QWidget* parent = nullptr);
    QString text() const { return text_; }
    const Look& look() const { return look_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    Look look_;
};

/// A read-only label showing `text` verbatim; `wrap` breaks it over as many lines as it needs.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = true,
                   QWidget* parent = nullptr);
/// Lets a wrapping label take an equal share of a row, whatever its text's length.
void shareWidth(QWidget* w);

} // namespace qv::help
