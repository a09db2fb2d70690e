/*
 * Builds the widgets that frame the step list, each reading its state from the store or the view
 * preferences when it refreshes or paints. The headers run the shared cell layout over their own
 * width, so a column change needs only a repaint. The region holds the list and the empty hint in
 * one stacked layout and picks between them whenever the show or the active stack changes. The
 * footer's chips write the show mode to the store, and its refresh() reads the mode back, so the
 * store decides which chip is lit.
 */
#include "stacks/StepListFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "stacks/StepColumns.h"
#include "stacks/StepListView.h"
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color) {
    auto* l = new QLabel(text);
    l->setFont(font);
    // HexArgb writes the alpha as well, so a translucent colour such as the footer hint's 0.9
    // survives the trip through the style sheet. A plain name() would drop it.
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

} // namespace

// ---- Column headers --------------------------------------------------------------------------------------

StepColumnHeaders::StepColumnHeaders(const ViewPrefs& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName("StepColumnHeaders");
    setFixedHeight(22);
    // Mouse events go to whatever lies beneath, as if the header strip were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // QWidget::update has several overloads, so the one without arguments must be picked by hand.
    // A repaint is enough because no cell position is stored.
    connect(&view_, &ViewPrefs::stackListColumnsChanged, this, qOverload<>(&QWidget::update));
}

// These texts and their order are written out again in paintEvent(), so a new or renamed column
// must be changed in both. Name has no switch and is listed whatever the preferences say.
QStringList StepColumnHeaders::labels() const {
    const auto& c = view_.stackListColumns();
    QStringList out;
    if (c.number) out << "#";
    out << "Name";
    if (c.pre) out << "Pre";
    if (c.dur) out << "Dur";
    if (c.post) out << "Post";
    if (c.cont) out << "Continue";
    if (c.key) out << "Key";
    return out;
}

void StepColumnHeaders::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
    // A one-pixel rule along the bottom edge, inside the fixed height.
    p.fillRect(QRectF(0, height() - 1, width(), 1), withAlpha(QVChrome::border, 0.5));
    // The same cells as the rows below, so each label stands over its column.
    const double inset = kListInset + kRowInset;
    const StepCells c = stepCells(QRectF(inset, 0, width() - 2 * inset, height()), view_.stackListColumns());
    p.setFont(QVFonts::system(11, QFont::Bold));
    p.setPen(QVChrome::muted);
    // A column whose cell comes back empty gets no label, so the calls below need no checks of
    // their own.
    const auto draw = [&](const QRectF& r, const char* t, Qt::Alignment a) {
        if (!r.isEmpty()) p.drawText(r, a | Qt::AlignVCenter, t);
    };
    draw(c.number, "#", Qt::AlignLeft);
    draw(c.name, "Name", Qt::AlignLeft);
    draw(c.pre, "Pre", Qt::AlignRight);
    draw(c.dur, "Dur", Qt::AlignRight);
    draw(c.post, "Post", Qt::AlignRight);
    draw(c.cont, "Continue", Qt::AlignRight);
    draw(c.key, "Key", Qt::AlignHCenter);
}

// ---- List region -----------------------------------------------------------------------------------------

namespace {

// Paints the icon, the title and the wrapped instructions as one block centred in the widget.
// Everything is measured on each paint, so a resize needs no extra handling.
class EmptyHint : public QWidget {
public:
    explicit EmptyHint(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("EmptyStackHint"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QVChrome::bg);
        const QFont title = QVFonts::system(15, QFont::DemiBold), body = QVFonts::system(12);
        const QString text =
            "Drop audio files or folders here.\nOr Board → select pad → Add pad / right-click → Add to Stack.";
        // The wrapped height depends on the font, so it is measured in a box 360 wide before
        // anything is placed. The 200 only bounds the measuring box.
        const QRectF bodyBox =
            QFontMetricsF(body).boundingRect(QRectF(0, 0, 360, 200), Qt::AlignHCenter | Qt::TextWordWrap, text);
        // Icon, gap, title, gap, body. With a title 18 high and a body 30 high the total is 116,
        // so in a widget 400 high the block starts at y = 142.
        const double total = 44 + 12 + QFontMetricsF(title).height() + 12 + bodyBox.height();
        double y = (height() - total) / 2;
        ShellIcons::paint(p, QRectF(width() / 2.0 - 22, y, 44, 44), "square.stack.3d.up",
                          withAlpha(QVChrome::muted, 0.5), 36, QFont::Light);
        y += 44 + 12;
        p.setFont(title);
        p.setPen(QVChrome::text);
        p.drawText(QRectF(0, y, width(), QFontMetricsF(title).height()), Qt::AlignHCenter, "Empty stack");
        y += QFontMetricsF(title).height() + 12;
        p.setFont(body);
        p.setPen(QVChrome::muted);
        // The width must match the 360 used for measuring, or the lines would break elsewhere and
        // the height would no longer fit. The height has 4 to spare.
        p.drawText(QRectF(width() / 2.0 - 180, y, 360, bodyBox.height() + 4), Qt::AlignHCenter | Qt::TextWordWrap,
                   text);
    }
};

} // namespace

StepListRegion::StepListRegion(CueStacks& stacks, Playback& playback, ShellState& shell, const ViewPrefs& view,
                               const ShowDocument& document, ViewServices& services, QWidget* parent)
    : QWidget(parent), stacks_(stacks) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Both pages are made without a parent; adding them to the layout makes them children of the
    // region, which then owns them. They must be in the layout before refresh() can choose one.
    hint_ = new EmptyHint;
    list_ = new StepListView(stacks, playback, shell, view, document, services);
    stack_->addWidget(list_);
    stack_->addWidget(hint_);
    connect(&document, &ShowDocument::showChanged, this, &StepListRegion::refresh);
    connect(&stacks_, &CueStacks::activeStackIdChanged, this, &StepListRegion::refresh);
    refresh();
}

bool StepListRegion::showsEmptyHint() const { return stack_->currentWidget() == hint_; }

void StepListRegion::refresh() {
    // No active stack counts as empty. The test reads the stack's own steps and not the filtered
    // rows, so a filter that hides every step still leaves the list showing.
    const auto stack = stacks_.activeStack();
    // The cast gives both arms of the conditional the same type, QWidget*.
    stack_->setCurrentWidget(!stack || stack->steps.empty() ? hint_ : static_cast<QWidget*>(list_));
}

// ---- Footer ----------------------------------------------------------------------------------------------

StackFooter::StackFooter(CueStacks& stacks, const ShowDocument& document, QWidget* parent)
    : QWidget(parent), stacks_(stacks) {
    setObjectName("StackFooter");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto* chips = new QWidget;
    chips->setObjectName("modeChips");
    // The id selector limits the background to this container, so the buttons inside do not
    // inherit it.
    chips->setStyleSheet(QString("#modeChips { background: %1; border-radius: 6px; }").arg(QVChrome::elevated.name()));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(0);
    // Makes one chip that sets the show mode to a fixed value. The click handler copies showMode
    // because it runs long after this call has returned.
    const auto chip = [&](const QString& title, bool showMode) {
        auto* b = new QVButton(title);
        b->setLabelFont(QVFonts::system(11, QFont::Bold));
        b->setPadding({12, 5, 12, 5});
        // A checkable button flips itself on a click, and no exclusive group ties the two
        // together. Exactly one stays lit because refresh() sets both from the same flag.
        b->setCheckable(true);
        b->setLook({QVChrome::muted, Qt::transparent, Qt::transparent, 6});
        b->setOnLook({QVChrome::bg, QVChrome::accent, Qt::transparent, 6});
        // A chip that took the keyboard focus could take Space for itself, the key the hint gives
        // to GO.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QVButton::clicked, this, [this, showMode] {
            stacks_.setStackShowMode(showMode);
            refresh(); // pressing the chip that is on keeps it on
        });
        chipRow->addWidget(b);
        return b;
    };
    edit_ = chip("Edit", false);
    show_ = chip("Show", true);
    hint_ = label("", QVFonts::system(10), withAlpha(QVChrome::play, 0.9));
    row->addWidget(chips);
    row->addWidget(hint_);
    row->addStretch(1);
    connect(&stacks_, &CueStacks::stackShowModeChanged, this, &StackFooter::refresh);
    connect(&document, &ShowDocument::showChanged, this, &StackFooter::refresh);
    connect(&stacks_, &CueStacks::activeStackIdChanged, this, &StackFooter::refresh);
    refresh();
}

QString StackFooter::hintText() const { return hint_->text(); }

// Setting the checked state does not emit clicked, so this cannot loop back into the chip
// handlers.
void StackFooter::refresh() {
    edit_->setChecked(!stacks_.stackShowMode());
    show_->setChecked(stacks_.stackShowMode());
    const auto stack = stacks_.activeStack();
    // Counts the whole stack whatever the filter hides, and shows 0 when no stack is active.
    hint_->setText(
        QString("Space/Enter = GO · ↑↓ keyboard = standby · %1 cues").arg(qlonglong(stack ? stack->steps.size() : 0)));
}

void StackFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
}

} // namespace qv::stacks
