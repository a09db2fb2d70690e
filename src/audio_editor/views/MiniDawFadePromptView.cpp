/*
 * Builds the fade prompt and keeps what it shows in the editor state, not in its widgets. A click
 * on a shape button writes fadePromptShape, and the preview and the buttons read the state again
 * each time they paint, so a repaint is all it takes to bring them up to date. Apply, Cancel,
 * Enter and Escape all end in close(), which applies the fades or skips that, lowers
 * showFadePrompt and then emits finished(). The state is held by reference throughout and must
 * outlive the view.
 */
#include "audio_editor/views/MiniDawFadePromptView.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/views/ClipDrawings.h"
#include "model/json/JsonFwd.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ThemedWidgets.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::audioeditor {

namespace {

// The order here is the order of the buttons on screen and of their object names. The constructor
// uses the same index for the view's shapes_ array, so the two sizes must stay equal.
constexpr std::array<MiniDawFadeShape, 6> kShapes{MiniDawFadeShape::linear, MiniDawFadeShape::equalPower,
                                                  MiniDawFadeShape::easeIn,  MiniDawFadeShape::easeOut,
                                                  MiniDawFadeShape::sCurve,  MiniDawFadeShape::exponential};

// Only the pointer is handed on, not a length, so fromUtf8() reads up to the first NUL and the raw
// name has to end with one.
QString shapeName(MiniDawFadeShape shape) { return QString::fromUtf8(json::toRaw(shape).data()); }

class PreviewWell : public QWidget {
public:
    // 72 px of drawing plus the 10 px that paintEvent() takes off at the top and at the bottom, 92
    // in all.
    explicit PreviewWell(const MiniDawEditorState& state) : state_(state) { setFixedHeight(72 + 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintRoundedPanel(p, QRectF(rect()), QColor(12, 16, 24), std::nullopt, 8);
        FadeShapePreview{state_.fadePromptShape, state_.fadePromptIn, state_.fadePromptOut}.paint(p, QRectF(rect()).adjusted(10, 10, -10, -10));
    }

private:
    const MiniDawEditorState& state_;
};

// Has no checked state of its own: it compares its shape with the state's while painting. As the
// shapes in kShapes differ, no two buttons can look chosen at once.
class ShapeButton : public QAbstractButton {
public:
    ShapeButton(MiniDawFadeShape shape, const MiniDawEditorState& state) : shape_(shape), state_(state) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(shapeName(shape));
        setAccessibleName(shapeName(shape));
        // The height adds up the rows that paintEvent() draws: 6 above, 28 for the icon, 4
        // between, 14 for the name and 6 below, 58 px. Change both places together.
        setMinimumSize(60, 6 + 28 + 4 + 14 + 6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool chosen = state_.fadePromptShape == shape_;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp and
        // inside the widget.
        back.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(back, chosen ? withAlpha(toQColor(QVColor::accent), 0.28) : toQColor(QVColor::mode));
        if (chosen) p.strokePath(back, QPen(toQColor(QVColor::nowPlaying), 1));
        const QRectF icon((width() - 52) / 2.0, 6, 52, 28);
        FadeShapePreview::paintMiniIcon(p, icon, shape_);
        // The name shrinks to 80 % of its size before it is cut.
        QFont font = QVFonts::system(9, QFont::Medium);
        const QString name = shapeName(shape_);
        const double room = width() - 8;
        // Tries 9, 8.8, 8.6 and so on down to 7.2 points and stops at the first size that fits.
        // The 1e-9 keeps rounding errors in the repeated subtraction from losing the 7.2 step.
        // When even that is too wide, the font stays at 7.2 and elidedText() below cuts the name.
        for (double size = 9; size >= 9 * 0.8 - 1e-9; size -= 0.2) {
            font.setPointSizeF(size);
            if (QFontMetricsF(font).horizontalAdvance(name) <= room) break;
        }
        p.setFont(font);
        p.setPen(toQColor(QVColor::text));
        const QRectF text(4, 6 + 28 + 4, room, 14);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(name, Qt::ElideRight, room));
    }

private:
    MiniDawFadeShape shape_;
    const MiniDawEditorState& state_;
};

} // namespace

MiniDawFadePromptView::MiniDawFadePromptView(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    // The sheet around it gives the width, the padding and the panel behind.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(themed::makeLabel(QStringLiteral("Fade Shape"), QVFonts::system(16, QFont::DemiBold),
                                        toQColor(QVColor::text), this));
    auto* note = themed::makeLabel(QStringLiteral("Shape only — fade length comes from your timeline selection "
                                                  "(Ctrl+F crossfade) or existing edge fades. Drag corners to set "
                                                  "times."),
                                   QVFonts::system(11), toQColor(QVColor::muted), this);
    note->setWordWrap(true);
    column->addWidget(note);
    // Built without a parent; adding it to the column, which is installed on this view, gives it
    // one. The shape buttons get theirs when their row joins the column.
    preview_ = new PreviewWell(state_);
    column->addWidget(preview_);
    QFont section = QVFonts::system(10, QFont::Bold);
    section.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    column->addWidget(themed::makeLabel(QStringLiteral("SHAPE"), section, toQColor(QVColor::muted), this));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (std::size_t i = 0; i < kShapes.size(); ++i) {
        auto* button = new ShapeButton(kShapes[i], state_);
        button->setObjectName(QStringLiteral("fadeShape%1").arg(i));
        // Choosing a shape changes only the prompt's state; applyFadePrompt() waits for
        // close(true).
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            state_.fadePromptShape = kShapes[i];
            state_.touch();
            refresh();
        });
        shapes_[i] = button;
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    // Qt honours a default button only inside a dialog, so keyPressEvent() handles Enter itself.
    apply_->setDefault(true);
    themed::makeProminent(apply_);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(false); });
    connect(apply_, &QPushButton::clicked, this, [this] { close(true); });
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    column->addLayout(buttons);
    // Repaints the prompt as well when the state is changed from elsewhere.
    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawFadePromptView::refresh);
}

void MiniDawFadePromptView::refresh() {
    preview_->update();
    for (QWidget* button : shapes_) button->update();
}

// The order matters: the fades are applied first, and finished() comes last so that its listeners
// already find showFadePrompt false. Cancelling skips only the apply step; the shape picked last
// stays in fadePromptShape.
void MiniDawFadePromptView::close(bool apply) {
    if (apply) applyFadePrompt(state_);
    state_.showFadePrompt = false;
    state_.touch();
    emit finished();
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
// Other keys go to QWidget, which leaves them unaccepted so that they can travel on to the parent.
void MiniDawFadePromptView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close(false);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qv::audioeditor
