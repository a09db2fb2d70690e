#pragma once
// The shell's painted button: an optional symbol and a label on an optional rounded background. Its
// whole rectangle is the hit area, transparent parts included, and one click fires it once. A press
// scale below 1 shrinks the content while the button is held, with the press curve. When checkable, the
// "on" look is used while checked.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

#include <string>

#include "shell/theme/QVMotion.h"

namespace qv {

class MotionValue;

class QVButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double pressScale READ currentScale WRITE setCurrentScale)
public:
    struct Look {
        QColor foreground;
        QColor background = Qt::transparent;
        QColor border = Qt::transparent;
        /// Corner radius; a negative radius draws a capsule.
        double radius = 6;
        /// Width of the outline, in points.
        double borderWidth = 1;
    };

    explicit QVButton(QWidget* parent = nullptr);
    QVButton(const QString& text, QWidget* parent = nullptr);

    void setSymbol(std::string symbol, double size, QFont::Weight weight = QFont::Normal);
    const std::string& symbol() const { return symbol_; }
    void setLabelFont(const QFont& font);
    const QFont& labelFont() const { return font_; }
    void setLook(const Look& look);
    /// Changes the look along `curve`, from the look drawn now.
    void setLook(const Look& look, const MotionCurve& curve);
    /// Only the look's text and symbol colour (a clock turning red); nothing when it is that colour already.
    void setForeground(const QColor& color);
    /// The look drawn now: between the former and the new one while a change of look animates.
    Look shownLook() const;
    /// The animated change of look (tests), nullptr before the first one.
    MotionValue* lookMotion() const { return lookMotion_; }
    void setOnLook(const Look& look);
    const Look& look() const { return look_; }
    /// Space around the content.
    void setPadding(const QMargins& padding);
    void setSpacing(double spacing);
    /// The symbol after the text instead of before it.
    void setSymbolTrailing(bool trailing);
    /// A fixed size of the whole button (0 keeps the content size along that side).
    void setFixedFrame(QSize frame);
    /// Scale of the content while pressed (1 = no press effect).
    void setPressScale(double scale) { pressScale_ = scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    double currentScale() const { return scale_; }
    void setCurrentScale(double s);

protected:
    void paintEvent(QPaintEvent*) override;
    /// A button the keyboard moved the focus to (Tab) shows a ring and also clicks on Return and Enter;
    /// a focus it got otherwise (the window's first focus) shows nothing and leaves those keys alone.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    const Look& activeLook() const;
    QSizeF contentSize() const;
    /// The label's advance and line height in its font, measured again only when the text or font changes:
    /// buttons repaint far more often than they are relabelled.
    QSizeF labelSize() const;

    std::string symbol_;
    double symbolSize_ = 0;
    QFont::Weight symbolWeight_ = QFont::Normal;
    QFont font_;
    Look look_;
    Look fromLook_;
    MotionValue* lookMotion_ = nullptr;
    Look onLook_;
    bool hasOnLook_ = false;
    QMargins padding_{6, 4, 6, 4};
    double spacing_ = 6;
    bool symbolTrailing_ = false;
    QSize frame_;
    double pressScale_ = 1.0;
    double scale_ = 1.0;
    bool hover_ = false;
    bool keyboardFocus_ = false;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QSizeF measuredSize_;
    mutable bool measured_ = false;
};

} // namespace qv
