/*
 * Builds the strip's controls once in the constructor and wires them to the cue stack store.
 * Clicks go straight to the store or open a freshly built menu, while the filter text travels both
 * ways between field and store. The store's show mode decides through refresh whether the two
 * editing buttons are visible.
 */
#include "stacks/ToolStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "stacks/MasterMiniStrip.h"
#include "stacks/ReturnEndsEditing.h"
#include "stacks/StacksMenus.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

// playback, view and media are only passed on to the mini strip; the stored references must
// outlive this widget.
ToolStrip::ToolStrip(CueStacks& stacks, ShellState& shell, Playback& playback, const ViewPrefs& view, MediaOps& media,
                     ViewServices& services, QWidget* parent)
    : QWidget(parent), stacks_(stacks), shell_(shell), services_(services) {
    setObjectName("ToolStrip");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);

    addPad_ = new QVButton("Add pad");
    addPad_->setObjectName("addPad");
    addPad_->setSymbol("plus.rectangle.on.rectangle", 11, QFont::DemiBold);
    addPad_->setLabelFont(QVFonts::system(11, QFont::DemiBold));
    addPad_->setPadding({8, 5, 8, 5});
    addPad_->setLook({QVChrome::accent, withAlpha(QVChrome::accent, 0.2), Qt::transparent, 6});
    addPad_->setPressScale(0.97);
    // Keeps a click on the button from taking the keyboard focus away from where it was.
    addPad_->setFocusPolicy(Qt::NoFocus);
    connect(addPad_, &QVButton::clicked, this, [this] { stacks_.addSelectedPadToStack(); });

    tools_ = new QVButton;
    tools_->setObjectName("stackTools");
    tools_->setSymbol("ellipsis.circle", 13, QFont::Medium);
    tools_->setLook({QVChrome::muted});
    tools_->setFixedFrame({26, 26});
    tools_->setFocusPolicy(Qt::NoFocus);
    connect(tools_, &QVButton::clicked, this, [this] {
        // The menu is built anew for each click and deletes itself on closing; otherwise closed
        // menus would pile up as children of the strip.
        QMenu* menu = stackToolsMenu(stacks_, shell_, services_, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(tools_->mapToGlobal(QPoint(0, tools_->height())));
    });

    // Created without a parent, like the buttons; adding it to the layout below makes the strip
    // its owner.
    mini_ = new MasterMiniStrip(playback, view, media, services);

    auto* filterBox = new QWidget;
    filterBox->setObjectName("filterBox");
    // The selector names the box, so the labels and fields inside do not inherit its background.
    filterBox->setStyleSheet(
        QString("#filterBox { background: %1; border-radius: 6px; }").arg(QVChrome::elevated.name()));
    auto* filterRow = new QHBoxLayout(filterBox);
    filterRow->setContentsMargins(8, 5, 8, 5);
    filterRow->setSpacing(6);
    auto* glass = new QLabel;
    glass->setPixmap(ShellIcons::pixmap("magnifyingglass", QVChrome::muted, 11, QFont::Normal, devicePixelRatioF()));
    filter_ = new QLineEdit;
    filter_->setObjectName("stackFilter");
    filter_->setPlaceholderText("Filter…");
    filter_->setFont(QVFonts::system(11));
    filter_->setFrame(false);
    filter_->setFixedWidth(100);
    filter_->setFocusPolicy(Qt::ClickFocus); // never the window's first focus: the show keys go to the stack
    returnEndsEditing(filter_);
    filter_->setStyleSheet(QString("QLineEdit { background: transparent; color: %1; }").arg(QVChrome::text.name()));
    filter_->setText(QString::fromStdString(stacks_.stackFilter()));
    // textEdited reports only the user's typing, not setText, so a text taken over from the store
    // is not sent back to it.
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& t) { stacks_.setStackFilter(t.toStdString()); });
    connect(&stacks_, &CueStacks::stackFilterChanged, this, [this] {
        // While the field has the focus the user's text is left alone, because setText would move
        // the cursor to the end.
        if (!filter_->hasFocus()) filter_->setText(QString::fromStdString(stacks_.stackFilter()));
    });
    filterRow->addWidget(glass);
    filterRow->addWidget(filter_);

    row->addWidget(addPad_);
    row->addWidget(tools_);
    // The only widget with a stretch, so it takes the spare width, including that of the buttons
    // when they are hidden.
    row->addWidget(mini_, 1);
    row->addWidget(filterBox);
    connect(&stacks_, &CueStacks::stackShowModeChanged, this, &ToolStrip::refresh);
    // Sets the initial state. It has to come after the widgets joined the layout, since showing a
    // button that has no parent would open it as a window of its own.
    refresh();
}

// Both buttons change the stack and are therefore hidden in show mode; mini strip and filter
// remain.
void ToolStrip::refresh() {
    const bool edit = !stacks_.stackShowMode();
    addPad_->setVisible(edit);
    tools_->setVisible(edit);
}

void ToolStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
}

} // namespace qv::stacks
