#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"

namespace qv {

namespace {

const QColor kMutedGrey(139, 149, 168);

QFont sectionFont() { return QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 1); }

/// The whole row takes the click, not only the title and the chevron.
class SectionHeaderButton final : public QAbstractButton {
public:
    SectionHeaderButton(const QString& title, bool DsmEditorState::*open, DsmEditorState& state, QWidget* parent)
        : QAbstractButton(parent), open_(open), state_(state) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [this] {
            state_.*open_ = !(state_.*open_);
            state_.publish();
        });
        connect(&state_, &DsmEditorState::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(sectionFont());
        return {metrics.horizontalAdvance(text()) + 8 + 12, metrics.height() + 2 * 11};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(sectionFont());
        painter.setPen(kMutedGrey);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        const QRectF chevron(width() - 12, (height() - 12) / 2.0, 12, 12);
        ShellIcons::paint(painter, chevron, state_.*open_ ? "chevron.down" : "chevron.right", kMutedGrey, 11,
                          QFont::Bold);
    }

private:
    bool DsmEditorState::*open_;
    DsmEditorState& state_;
};

} // namespace

QLabel* sectionTitle(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setFont(sectionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kMutedGrey);
    label->setPalette(palette);
    return label;
}

QAbstractButton* sectionHeader(const QString& title, bool DsmEditorState::*open, DsmEditorState& state,
                               QWidget* parent) {
    return new SectionHeaderButton(title, open, state, parent);
}

QString typeTargetRawValue(TypeTarget target) {
    switch (target) {
    case TypeTarget::message: return QStringLiteral("Message");
    case TypeTarget::cue: return QStringLiteral("Cue");
    case TypeTarget::clock: return QStringLiteral("Clock");
    }
    return {};
}

std::optional<TypeTarget> typeTargetFromRawValue(const QString& raw) {
    for (const TypeTarget target : kAllTypeTargets)
        if (typeTargetRawValue(target) == raw) return target;
    return std::nullopt;
}

} // namespace qv
