/*
 * Makes the window's shared buttons, label and swatch. The looks are style sheets with the theme
 * colours written in when the widget is made, so a widget keeps the colours it was created with.
 * secondaryStyle() is the single source of the secondary look, used here for both a button and a
 * label.
 */
#include "audio_setup/window/PatchButtons.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/RoundedPanel.h"

namespace qv::patch {

namespace {

// name() gives "#rrggbb", so any transparency of the colour is dropped.
QString rgb(RgbaColor c) { return toQColor(c).name(); }

class Dot final : public QWidget {
public:
    Dot(QColor color, int size, std::optional<QColor> stroke, QWidget* parent)
        : QWidget(parent), color_(color), stroke_(stroke) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Without a stroke the dot keeps the stroked one's size.
        paintRoundedPanel(p, QRectF(rect()), color_, stroke_.value_or(QColor(Qt::transparent)), 3);
    }

private:
    QColor color_;
    std::optional<QColor> stroke_;
};

} // namespace

// The selector fills all three rules, so "QLabel" yields "QLabel", "QLabel:pressed" and so on. The
// border colour doubles as the pressed background. The 7 px padding and the 1 px border add up to
// 8 px above and below the text. The zero-width indicator hides the arrow Qt draws on a button
// with a menu.
QString secondaryStyle(const QString& selector) {
    return QStringLiteral("%1 { color: %2; background: %3; border: 1px solid %4; border-radius: 6px;"
                          " padding: 7px 12px; font-size: 12px; font-weight: 600; }"
                          "%1:pressed { background: %4; }"
                          "%1::menu-indicator { width: 0; }")
        .arg(selector, rgb(QVColor::text), rgb(QVColor::panelElevated), rgb(QVColor::border));
}

QPushButton* primaryBtn(const QString& title, std::function<void()> action, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // darker(125) divides the colour's brightness by 1.25, so a value of 200 becomes 160 while
    // pressed.
    b->setStyleSheet(QStringLiteral("QPushButton { color: rgb(7, 18, 16); background: %1; border: none;"
                                    " border-radius: 6px; padding: 8px 14px; font-size: 12px; font-weight: 600; }"
                                    "QPushButton:pressed { background: %2; }")
                         .arg(rgb(QVColor::accent), toQColor(QVColor::accent).darker(125).name()));
    // An empty std::function would throw when called, so a button without an action does nothing.
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] {
        if (action) action();
    });
    return b;
}

QPushButton* secondaryBtn(const QString& title, std::function<void()> action, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(secondaryStyle(QStringLiteral("QPushButton")));
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] {
        if (action) action();
    });
    return b;
}

QLabel* secondaryLabel(const QString& title, QWidget* parent) {
    auto* l = new QLabel(title, parent);
    // Plain text shows a title holding "<" or "&lt;" as written instead of reading it as markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(secondaryStyle(QStringLiteral("QLabel")));
    return l;
}

QWidget* legendDot(const QColor& color, int size, std::optional<QColor> stroke, QWidget* parent) {
    return new Dot(color, size, stroke, parent);
}

} // namespace qv::patch
