#pragma once
// The Cue Editor's building blocks: every box, readout, stepper and fader of the sheet and its tabs is
// one of these, so they look and behave alike. Main thread only.
//
// Binding: a block that edits a value takes a Binding (get + set). `refresh()` shows get()'s value
// quietly: it never calls set(), and a text field that has the focus keeps what is being typed. User
// edits call set() once per press, step or drag move. The caller decides what a write does (clamping,
// the live push); typically set() is a CueEditorModel::edit and the page calls refresh() on every block
// from CueEditorModel::changed().
//
// The arithmetic of the steppers is plain functions, so it is tested without widgets.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qv {

class ProfessionalFader;

/// A two-way binding: where a block reads its value and where its user edits go.
template <class T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

/// The block's text that follows the value (a readout formatted by the caller), read on refresh().
using TextSource = std::function<QString()>;

namespace EditorColors {
inline const QColor on{43, 182, 115};       // mark in, "active", every "on" state
inline const QColor markOut{224, 82, 82};   // the mark out
inline const QColor amber{232, 200, 74};    // fades, elapsed time, the envelope's point count
inline const QColor boxTitle{168, 176, 192};
inline const QColor boxGround{35, 42, 58};
inline const QColor boxOutline{44, 53, 72};
} // namespace EditorColors

// ---- Step arithmetic

struct FineTuneStep {
    double seconds;
    const char* label; // under the arrows
};
/// The fine tuner's columns, in order.
inline constexpr std::array<FineTuneStep, 3> kFineTuneSteps{{{1.0, "1"}, {0.1, ".1"}, {0.01, ".01"}}};
/// "▲": min(value + step, max), then to whole hundredths (halves away from zero). The clamp comes
/// before the rounding, so the result may pass `max` by less than 0.005.
double fineTuneUp(double value, double step, double max);
/// "▼": max(value − step, 0), then to whole hundredths.
double fineTuneDown(double value, double step);

inline constexpr double kFadeStep = 0.1;
inline constexpr double kFadeStepperMax = 30;
/// The fade stepper's arrows: ±0.1 held within 0…30.
double fadeStepped(double value, bool up);
/// A fade time typed into the field: kept as typed above the stepper's range, but never below 0.
double typedFadeTime(double typed);

/// A label's colour that holds under the window's style sheet.
void setLabelColor(QLabel* label, const QColor& color);
/// A text in the sheet's look: `font`, `color`, aligned as given.
QLabel* editorLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr,
                    Qt::Alignment align = Qt::AlignCenter);
/// A leading-aligned text in the sheet's look (captions, row labels, headings).
QLabel* leadingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
/// The small switch of the sheet (checkable, green while on), without a label of its own.
QAbstractButton* switchToggle(QWidget* parent = nullptr);

// ---- groupBox(title, content)

/// A titled slate box: the title centred in 11 pt semibold, then the content, 8 pt inside a rounded
/// outline. Add the content to `content()`.
class EditorGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit EditorGroupBox(const QString& title, QWidget* parent = nullptr);
    QString title() const;
    /// The column under the title (6 pt spacing).
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* title_;
    QVBoxLayout* content_;
};
/// The box around `content` (which it adopts); `content` may be null and be added later.
EditorGroupBox* groupBox(const QString& title, QWidget* content, QWidget* parent = nullptr);

// ---- transportBtn(color, action, icon)

/// A 48 × 30 face of `color` with the symbol in black on the pause amber and in white on every other
/// colour; runs its action on a click.
class TransportButton : public QAbstractButton {
    Q_OBJECT
public:
    TransportButton(const QColor& color, std::string_view icon, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    QColor iconColor() const { return iconColorFor(color_); }
    /// Black for the pause amber (QVColor::btnPause), white for every other colour.
    static QColor iconColorFor(const QColor& ground);
    QSize sizeHint() const override { return size(); }
    /// Another tile: its size, corner radius and symbol size (the waveform studio's 34 × 28 tiles).
    void setFace(QSize size, double radius, double iconSize, QFont::Weight iconWeight);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    std::string icon_;
    double radius_ = 4;
    double iconSize_ = 16;
    QFont::Weight iconWeight_ = QFont::Normal;
};
TransportButton* transportBtn(const QColor& color, std::function<void()> action, std::string_view icon,
                              QWidget* parent = nullptr);

// ---- markBadge(title, value, color) and timeStat(title, value, color)

/// A readout: a 9 pt muted caption over the value. The badge shows the value in white bold mono on a
/// ground of its colour; the stat in its colour without a ground, stretching to the width offered.
class EditorReadout : public QWidget {
    Q_OBJECT
public:
    enum class Style { badge, stat };
    EditorReadout(Style style, const QString& title, const QString& value, const QColor& color,
                  QWidget* parent = nullptr);
    QString value() const;
    /// Shows `value` (no signal; the readout has no input).
    void setValue(const QString& value);
    /// `source` is read on refresh().
    void setSource(TextSource source) { source_ = std::move(source); }
    void refresh();

private:
    QLabel* value_;
    TextSource source_;
};
EditorReadout* markBadge(const QString& title, const QString& value, const QColor& color, QWidget* parent = nullptr);
EditorReadout* timeStat(const QString& title, const QString& value, const QColor& color, QWidget* parent = nullptr);

// ---- fineTuneBlock(title, value, max, tint)

/// A mark's fine tuner: the title, three ▲/▼ columns (1, .1, .01 s) and the value as formatTimeMS.
class FineTuneBlock : public QWidget {
    Q_OBJECT
public:
    FineTuneBlock(const QString& title, Binding<double> value, std::function<double()> max, const QColor& tint,
                  QWidget* parent = nullptr);
    void refresh();
    /// The arrow of column `column` (0 = 1 s, 1 = .1 s, 2 = .01 s).
    QAbstractButton* arrow(int column, bool up) const;
    QString valueText() const;

private:
    void step(int column, bool up);

    Binding<double> value_;
    std::function<double()> max_;
    std::array<QAbstractButton*, 6> arrows_{};
    QLabel* readout_;
};
FineTuneBlock* fineTuneBlock(const QString& title, Binding<double> value, std::function<double()> max,
                             const QColor& tint, QWidget* parent = nullptr);

// ---- fadeStepper(title, value)

/// A fade time: the title, a field with one decimal in the user's locale, and ▲/▼ of 0.1 within 0…30.
/// A number typed and committed (Return or leaving the field) is stored as typed, at least 0.
class FadeStepper : public QWidget {
    Q_OBJECT
public:
    FadeStepper(const QString& title, Binding<double> value, QWidget* parent = nullptr);
    void refresh();
    QLineEdit* field() const { return field_; }
    QAbstractButton* stepButton(bool up) const { return up ? up_ : down_; }

private:
    void commitField();

    Binding<double> value_;
    QLineEdit* field_;
    QAbstractButton* up_;
    QAbstractButton* down_;
};
FadeStepper* fadeStepper(const QString& title, Binding<double> value, QWidget* parent = nullptr);

// ---- effectFader(title, display, value, range, on)

/// A vertical effect fader: the display text, a 100 pt ProfessionalFader (every step of a drag writes
/// the value), the title, an on/off switch and "ON"/"OFF". While off the fader is drawn at 45% and
/// still writes.
class EffectFader : public QWidget {
    Q_OBJECT
public:
    EffectFader(const QString& title, TextSource display, Binding<double> value, double lo, double hi,
                Binding<bool> on, QWidget* parent = nullptr);
    void refresh();
    ProfessionalFader* fader() const { return fader_; }
    QAbstractButton* toggle() const { return toggle_; }
    /// 1 while on, 0.45 while off.
    double faderOpacity() const;
    QString displayText() const;
    QString stateWord() const;
    QColor stateColor() const;

private:
    TextSource display_;
    Binding<double> value_;
    Binding<bool> on_;
    QLabel* displayLabel_;
    ProfessionalFader* fader_;
    QAbstractButton* toggle_;
    QLabel* toggleLabel_;
    QLabel* state_;
};
EffectFader* effectFader(const QString& title, TextSource display, Binding<double> value, double lo, double hi,
                         Binding<bool> on, QWidget* parent = nullptr);

// ---- The plain slider of the tabs

/// A continuous horizontal slider over lo…hi bound to a value. refresh() shows get() quietly (not while
/// the user holds the knob; a value that is not a number sits at lo, one outside the range at its end);
/// the user's moves and clicks call set() with the value under the knob.
class BoundSlider : public QSlider {
    Q_OBJECT
public:
    /// Slider positions per unit of the range: fine enough to pass for continuous.
    static constexpr int kSteps = 10000;
    BoundSlider(Binding<double> value, double lo, double hi, QWidget* parent = nullptr);
    void refresh();
    /// The value at a slider position.
    double valueAt(int position) const;

private:
    void write(int position);

    Binding<double> value_;
    double lo_;
    double hi_;
};

// ---- labeledSlider(label, value, range, display)

/// A slider row: a 72 pt muted label, a continuous slider over lo…hi, a 48 pt readout.
class LabeledSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSteps = BoundSlider::kSteps;
    LabeledSlider(const QString& label, Binding<double> value, double lo, double hi, TextSource display,
                  QWidget* parent = nullptr);
    void refresh();
    QSlider* slider() const { return slider_; }
    QString displayText() const;

private:
    TextSource display_;
    BoundSlider* slider_;
    QLabel* displayLabel_;
};
LabeledSlider* labeledSlider(const QString& label, Binding<double> value, double lo, double hi, TextSource display,
                             QWidget* parent = nullptr);

} // namespace qv
