#include "shell/widgets/SettingsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

namespace {

QLabel* wrappingLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Long titles wrap within the card instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    return label;
}

void setMuted(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(QVColor::muted));
    label->setPalette(palette);
    // The shell's application style sheet colours every label; a palette alone loses to it.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(QVColor::muted).name()));
}

} // namespace

QColor SettingsCard::fill() { return {26, 32, 48}; }
QColor SettingsCard::stroke() { return {44, 53, 72}; }

SettingsCard::SettingsCard(const QString& title, std::optional<QString> subtitle, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsCard"));
    // Preferred, not Maximum, height: wrapped lines make the card taller than its one-line size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack_->setSpacing(kSpacing);
    // Vertical only: aligning the whole stack left would shrink it to its narrowest width.
    stack_->setAlignment(Qt::AlignTop);
    title_ = wrappingLabel(title, QVFonts::system(15, QFont::DemiBold), this);
    title_->setObjectName(QStringLiteral("settingsCardTitle"));
    stack_->addWidget(title_);
    if (subtitle) {
        subtitle_ = wrappingLabel(*subtitle, QVFonts::system(11), this);
        subtitle_->setObjectName(QStringLiteral("settingsCardSubtitle"));
        setMuted(subtitle_);
        stack_->addWidget(subtitle_);
    }
}

void SettingsCard::addWidget(QWidget* widget) {
    // A view that asks for width (wrapping text, a grid) spans the card; a control keeps its own width.
    const auto policy = widget->sizePolicy().horizontalPolicy();
    const auto* label = qobject_cast<QLabel*>(widget);
    if (policy == QSizePolicy::Ignored || (policy & QSizePolicy::ExpandFlag) || (label && label->wordWrap()))
        stack_->addWidget(widget);
    else
        stack_->addWidget(widget, 0, Qt::AlignLeft);
}

void SettingsCard::addLayout(QLayout* layout) { stack_->addLayout(layout); }

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1 px stroke is centred on the outline, so the outline sits half a pixel inside.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, fill());
    painter.setPen(QPen(stroke(), 1));
    painter.drawPath(path);
}

SettingsColumn::SettingsColumn(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsColumn"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kSpacing);
    column_->setAlignment(Qt::AlignTop);
}

void SettingsColumn::addWidget(QWidget* widget) {
    // Cards and views that ask for width take the full width; other views (the show badge) are centred.
    if (qobject_cast<SettingsCard*>(widget) || (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag))
        column_->addWidget(widget);
    else
        column_->addWidget(widget, 0, Qt::AlignHCenter);
}

QLabel* settingsNote(const QString& text, QWidget* parent) {
    auto* note = wrappingLabel(text, QVFonts::system(11), parent);
    note->setObjectName(QStringLiteral("settingsNote"));
    setMuted(note);
    return note;
}

QWidget* projectLine(const QString& text, const QString& name, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto* icon = new QLabel(line);
    icon->setObjectName(name + QStringLiteral("Icon"));
    icon->setPixmap(ShellIcons::pixmap("doc.badge.gearshape", toQColor(QVColor::accent), 11, QFont::DemiBold,
                                       line->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* label = new QLabel(text, line);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setFont(QVFonts::system(11));
    label->setTextFormat(Qt::PlainText);
    setMuted(label);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return line;
}

QWidget* projectNote(QWidget* parent) {
    QWidget* note = projectLine(
        QStringLiteral("Saved into this project when you Save (Ctrl+S). Hiding the dock does not hide these."),
        QStringLiteral("projectNote"), parent);
    static_cast<QHBoxLayout*>(note->layout())->addStretch(1);
    note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return note;
}

} // namespace qv
