/*
 * Supplies the parts the editor's cards share: headings, collapsible headers, buttons, flash
 * pills, the flip of a live stage flag and the text form of the type targets. The widgets keep no
 * copy of the flags they show. A header reads its flag from the editor state at each paint, while
 * a pill shows what it was last told.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/SurfacePushController.h"

namespace qv {

namespace {

const QColor kSectionGrey(139, 149, 168);

// Painting and size hint both take this font; with different ones the measured width would not fit
// the drawn title.
QFont editorSectionFont() { return QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 1); }

/// The whole row takes the click, not only the title and the chevron.
class SectionHeaderButton final : public QAbstractButton {
public:
    // `open` is a pointer to member, so one class serves any bool of the editor state; the flag
    // itself stays in `state`, which must outlive the header.
    SectionHeaderButton(const QString& title, bool DsmEditorState::*open, DsmEditorState& state, QWidget* parent)
        : QAbstractButton(parent), open_(open), state_(state) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, such as in a text field being edited.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Flip first, then publish: listeners read the flag while the signal is being delivered.
        // The header's own repaint comes back through the same signal.
        connect(this, &QAbstractButton::clicked, this, [this] {
            state_.*open_ = !(state_.*open_);
            state_.publish();
        });
        // Repaints on every published change, so the chevron also follows a flag that other code
        // flipped.
        connect(&state_, &DsmEditorState::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(editorSectionFont());
        // Title, a gap of 8 and the 12 wide chevron, with 11 above and below the text: a title 50
        // wide and 14 high asks for 70 by 36.
        return {metrics.horizontalAdvance(text()) + 8 + 12, metrics.height() + 2 * 11};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(editorSectionFont());
        painter.setPen(kSectionGrey);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        // Flush right and centred in height: in a header 36 high the 12 px square starts at 12.
        const QRectF chevron(width() - 12, (height() - 12) / 2.0, 12, 12);
        ShellIcons::paint(painter, chevron, state_.*open_ ? "chevron.down" : "chevron.right", kSectionGrey, 11,
                          QFont::Bold);
    }

private:
    bool DsmEditorState::*open_;
    DsmEditorState& state_;
};

} // namespace

QLabel* sectionTitle(const QString& title, QWidget* parent) {
    // Coloured by its own style sheet: the application's label colour would win over a palette.
    return ShellStyle::label(title, editorSectionFont(), kSectionGrey, parent);
}

QAbstractButton* sectionHeader(const QString& title, bool DsmEditorState::*open, DsmEditorState& state,
                               QWidget* parent) {
    return new SectionHeaderButton(title, open, state, parent);
}

QVButton* editorButton(const QString& text, bool prominent, QWidget* parent) {
    auto* button = new QVButton(text, parent);
    button->setLabelFont(QVFonts::system(13, prominent ? QFont::DemiBold : QFont::Medium));
    button->setPadding(QMargins(14, 5, 14, 5));
    button->setPressScale(0.96);
    QVButton::Look look;
    const QColor tint = toQColor(QVColor::accent);
    look.foreground = prominent ? QColor(Qt::white) : QVChrome::text;
    look.background = prominent ? tint : QVChrome::elevated;
    // A prominent button's border takes the fill colour, so no outline shows.
    look.border = prominent ? tint : QVChrome::border;
    button->setLook(look);
    return button;
}

QColor flashPillFill(const QString& title, bool on) {
    if (!on) return {28, 36, 51};
    // Only the exact title turns red: the pill names its own flag.
    return title == QLatin1String("Flash Red") ? QColor(196, 54, 44) : QColor(46, 107, 255);
}

// The fill is chosen from the pill's current text, so a pill whose title changes needs another
// call here to match it.
void showFlashPillOn(QVButton* pill, bool on) {
    QVButton::Look look;
    look.foreground = on ? QColor(Qt::white) : QColor(197, 205, 216);
    look.background = flashPillFill(pill->text(), on);
    look.border = withAlpha(Qt::white, on ? 0.2 : 0.14);
    look.radius = -1;
    look.borderWidth = 1;
    pill->setLook(look);
}

// `on` sets only the first look. A click runs `action` and does not recolour the pill; that takes
// a call to showFlashPillOn with the new flag.
QVButton* flashPill(const QString& title, bool on, std::function<void()> action, QWidget* parent) {
    auto* pill = new QVButton(title, parent);
    pill->setLabelFont(QVFonts::system(12, QFont::DemiBold));
    pill->setPadding(QMargins(12, 6, 12, 6));
    showFlashPillOn(pill, on);
    QObject::connect(pill, &QAbstractButton::clicked, pill, [action = std::move(action)] {
        // An empty std::function throws when called, so a pill without an action ignores the
        // click.
        if (action) action();
    });
    return pill;
}

// `flag` and `setFlag` must name the same flag, since the new value is the opposite of what the
// getter returns. It is set before the refresh so that the redraw sees it.
void toggleStageFlag(DsmHostState& host, SurfacePushController& outputs, bool (DsmHostState::*flag)() const,
                     void (DsmHostState::*setFlag)(bool)) {
    (host.*setFlag)(!(host.*flag)());
    outputs.refreshSurfaces();
}

QString typeTargetRawValue(TypeTarget target) {
    switch (target) {
    case TypeTarget::message: return QStringLiteral("Message");
    case TypeTarget::cue: return QStringLiteral("Cue");
    case TypeTarget::clock: return QStringLiteral("Clock");
    }
    // Reached only by a value outside the enumerators; it gives a null string.
    return {};
}

// Searches with typeTargetRawValue, so the spellings live in one place. The match is exact, case
// included: "Cue" gives cue, "cue" gives none. A new target must also join kAllTypeTargets to be
// found.
std::optional<TypeTarget> typeTargetFromRawValue(const QString& raw) {
    for (const TypeTarget target : kAllTypeTargets)
        if (typeTargetRawValue(target) == raw) return target;
    return std::nullopt;
}

} // namespace qv
