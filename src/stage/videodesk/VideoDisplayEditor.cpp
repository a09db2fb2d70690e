/*
 * Turns the surface list into one panel of controls per display and sends the operator's changes
 * back to it. Nearly every change goes one way round: a control calls the list or the store,
 * surfacesChanged runs refresh, and refresh brings the panels in line by id. Renames take two
 * steps that share renameFrom_: nameEdited notes the name a display started with, and commitRename
 * later takes that entry out and hands it to the clocks group. Focus moves, Return, hiding, the
 * controller's signal and the destructor all end in commitRename, so whichever comes first does
 * the work.
 */
#include "stage/videodesk/VideoDisplayEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/video/VideoSurfaceList.h"
#include "stage/videodesk/DeskControls.h"
#include "store/clocks/Clocks.h"

namespace qv {

namespace {

// Gives a pointer into the list itself, so it holds only until the list changes. Null when the id
// is gone; the first entry wins when an id is repeated.
const VideoSurface* surfaceOf(const std::vector<VideoSurface>& list, const Uuid& id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const VideoSurface& s) { return s.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// The surface list is reached through the controller and both are kept as plain references, so
// they must outlive the editor; the destructor still uses them.
VideoDisplayEditor::VideoDisplayEditor(SurfacePushController& outputs, Clocks& clocks, QWidget* parent)
    : QWidget(parent), outputs_(outputs), surfaces_(outputs.surfaceList()), clocks_(&clocks) {
    setObjectName(QStringLiteral("VideoDisplayEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(12);
    column->addLayout(rows_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    add_ = desk::button(QStringLiteral("Add display"), false, this);
    // The number is the list's size plus one: with two displays the new one is "Display 3".
    connect(add_, &QVButton::clicked, this,
            [this] { surfaces_.addSurface("Display " + std::to_string(surfaces_.surfaces().size() + 1)); });
    match_ = desk::button(QStringLiteral("Match connected screens"), false, this);
    connect(match_, &QVButton::clicked, this, [this] { surfaces_.refreshScreenIndices(); });
    buttons->addWidget(add_);
    buttons->addWidget(match_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* hint = ShellStyle::label(QStringLiteral("Rename keeps cues that already point at that display. Press Return, "
                                                  "or click away, and existing cues follow the new name."),
                                   QVFonts::system(11), desk::muted, this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    connect(&surfaces_, &VideoSurfaceList::surfacesChanged, this, &VideoDisplayEditor::refresh);
    // The application's signal tells of each focus change, also to a widget outside the editor or
    // to none, when now is null.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    connect(&outputs_, &SurfacePushController::pendingEditsDue, this, &VideoDisplayEditor::commitAllRenames);
    // A screen plugged in or out changes the pickers' items.
    connect(qApp, &QGuiApplication::screenAdded, this, &VideoDisplayEditor::refresh);
    connect(qApp, &QGuiApplication::screenRemoved, this, &VideoDisplayEditor::refresh);
    // The signals tell only of later changes, so the first rows are made here.
    refresh();
}

VideoDisplayEditor::~VideoDisplayEditor() {
    // The children go after this body, moving the focus as they do: nothing may call back in here then.
    disconnect(qApp, nullptr, this, nullptr);
    // Cut before the commits below: a commit can change the list, and refresh must not rebuild
    // rows in an editor that is going.
    disconnect(&surfaces_, nullptr, this, nullptr);
    disconnect(&outputs_, nullptr, this, nullptr);
    // Runs while the fields and maps still stand, since commitRename reads both.
    commitAllRenames();
}

QString VideoDisplayEditor::screenTitle(const ScreenList& screens, int index) {
    const auto list = screens.screens();
    // Indices count from 0 and titles from 1: index 1 gives "Screen 2". The sum is done in 64 bits
    // so that the largest int does not overflow.
    QString title = QStringLiteral("Screen %1").arg(qint64(index) + 1);
    if (index >= 0 && std::size_t(index) < list.size())
        title += QStringLiteral(" \u00b7 ") + list[std::size_t(index)].name;
    return title;
}

// The pointer stays good while other rows come and go, as a map does not move its entries, but
// ends when refresh erases this row.
const VideoDisplayEditor::Row* VideoDisplayEditor::row(const Uuid& id) const {
    const auto it = rowsById_.find(id);
    return it == rowsById_.end() ? nullptr : &it->second;
}

std::vector<Uuid> VideoDisplayEditor::rowIds() const { return order_; }

// A copy of the keys, so that callers can commit, which erases from renameFrom_, while they walk
// it.
std::vector<Uuid> VideoDisplayEditor::pendingRenames() const {
    std::vector<Uuid> ids;
    for (const auto& [id, from] : renameFrom_)
        ids.push_back(id);
    return ids;
}

// Builds a display's controls but leaves their content and place in the layout to refresh. The
// handlers capture the id, not the row or the surface, and so look up the present state at each
// click.
VideoDisplayEditor::Row& VideoDisplayEditor::makeRow(const Uuid& id) {
    Row& row = rowsById_[id];
    auto* panel = new desk::Panel(this);
    row.panel = panel;
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(14, 14, 14, 14);
    lines->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    row.name = new QLineEdit(panel);
    row.name->setPlaceholderText(QStringLiteral("Name"));
    row.name->setFont(QVFonts::system(16, QFont::DemiBold));
    // textEdited comes from typing only, so the setText calls in refresh and commitRename start no
    // rename.
    connect(row.name, &QLineEdit::textEdited, this, [this, id](const QString& text) { nameEdited(id, text); });
    // The field keeps the focus after Return; typing on starts a new pending rename from the name
    // just kept.
    connect(row.name, &QLineEdit::returnPressed, this, [this, id] { commitRename(id); });
    top->addWidget(row.name, 1);
    row.badge = ShellStyle::label(QStringLiteral("DEFAULT"), QVFonts::system(11, QFont::Bold), desk::footerChip, panel);
    row.badge->setAlignment(Qt::AlignCenter);
    row.badge->setContentsMargins(8, 4, 8, 4);
    const QColor chip = withAlpha(desk::footerChip, 0.16);
    // The tint goes in channel by channel because QColor::name() leaves out the alpha.
    row.badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, %5); border-radius: 10px;")
                                 .arg(desk::footerChip.name())
                                 .arg(chip.red())
                                 .arg(chip.green())
                                 .arg(chip.blue())
                                 .arg(chip.alpha()));
    top->addWidget(row.badge);
    lines->addLayout(top);

    auto* picker = new QHBoxLayout;
    picker->setSpacing(8);
    picker->addWidget(ShellStyle::label(QStringLiteral("Screen"), QVFonts::system(13), QVChrome::text, panel));
    row.screen = new QComboBox(panel);
    row.screen->setMinimumWidth(220);
    // activated comes only from the operator's pick. The setCurrentIndex in refresh therefore
    // never writes a clamped index back to the list.
    connect(row.screen, &QComboBox::activated, this, [this, id](int index) { surfaces_.setScreen(id, index); });
    picker->addWidget(row.screen);
    picker->addStretch(1);
    lines->addLayout(picker);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    row.makeDefault = desk::button(QStringLiteral("Make default"), false, panel);
    connect(row.makeDefault, &QVButton::clicked, this, [this, id] { surfaces_.setDefault(id); });
    row.identify = desk::button(QStringLiteral("Identify"), false, panel);
    connect(row.identify, &QVButton::clicked, this, [this, id] {
        // The stored index: the controller clamps it to the screens there are.
        if (const VideoSurface* s = surfaceOf(surfaces_.surfaces(), id))
            outputs_.identifyDisplay(s->preferredScreenIndex);
    });
    row.remove = desk::button(QStringLiteral("Remove"), false, panel);
    connect(row.remove, &QVButton::clicked, this, [this, id] { surfaces_.removeSurface(id); });
    actions->addWidget(row.makeDefault);
    actions->addWidget(row.identify);
    actions->addWidget(row.remove);
    actions->addStretch(1);
    lines->addLayout(actions);
    return row;
}

// Keeps the existing rows and changes only what differs, because it can run in the middle of
// typing or of a click in one of them.
void VideoDisplayEditor::refresh() {
    const auto& list = surfaces_.surfaces();
    const auto defaultId = surfaces_.defaultSurfaceId();
    // At least one, so that without a screen list or a connected screen the picker still offers
    // "Screen 1" and the last index below is 0, not -1.
    const int screenCount = std::max(1, int(surfaces_.screens() ? surfaces_.screens()->screens().size() : 0));
    QStringList titles;
    for (int i = 0; i < screenCount; ++i)
        titles << (surfaces_.screens() ? screenTitle(*surfaces_.screens(), i) : QStringLiteral("Screen %1").arg(i + 1));

    // One row per id: ids repeated by a hand-edited settings file show once.
    std::vector<Uuid> order;
    // Also tells the next loop which rows have lost their display.
    std::set<Uuid> seen;
    for (const VideoSurface& s : list)
        if (seen.insert(s.id).second) order.push_back(s.id);

    for (auto it = rowsById_.begin(); it != rowsById_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        // Later: the click that removed it may still be running inside the row.
        if (QWidget* panel = it->second.panel) {
            rows_->removeWidget(panel);
            // deleteLater waits for the event loop; until then the panel would stay on view
            // outside the layout.
            panel->hide();
            panel->deleteLater();
        }
        it = rowsById_.erase(it);
    }

    // Going from the top, the places before i are already right. With A and C shown and B new
    // between them, A stays, B goes in at 1, and C is then found at 2 and left alone.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Uuid& id = order[i];
        // Not null, as order was filled from this same list.
        const VideoSurface& s = *surfaceOf(list, id);
        Row& row = rowsById_.count(id) ? rowsById_[id] : makeRow(id);
        if (rows_->indexOf(row.panel) != int(i)) {
            rows_->removeWidget(row.panel);
            rows_->insertWidget(int(i), row.panel);
        }
        // An unchanged text is not set again, which would lose the field's cursor and undo steps.
        if (!row.name->hasFocus() && row.name->text() != themed::qs(s.name)) row.name->setText(themed::qs(s.name));
        const bool isDefault = defaultId && *defaultId == id;
        row.badge->setVisible(isDefault);
        row.makeDefault->setVisible(!isDefault);
        // A single display offers no "Remove", so the list cannot be emptied from here.
        row.remove->setVisible(list.size() >= 2);
        QStringList shown;
        for (int k = 0; k < row.screen->count(); ++k)
            shown << row.screen->itemText(k);
        // Clearing loses the picker's current item, so it is refilled only when the titles
        // changed; the index is set again below either way.
        if (shown != titles) {
            row.screen->clear();
            row.screen->addItems(titles);
        }
        // Past the last screen: the last one shows until another is picked.
        row.screen->setCurrentIndex(std::min(screenCount - 1, s.preferredScreenIndex));
        row.panel->show();
    }
    order_ = std::move(order);
}

void VideoDisplayEditor::nameEdited(const Uuid& id, const QString& text) {
    const VideoSurface* s = surfaceOf(surfaces_.surfaces(), id);
    if (!s) return;
    // Only the first edit notes the name. Typing "Left" down to "Lef" and "Le" keeps "Left", the
    // name the commit needs.
    if (!renameFrom_.count(id)) renameFrom_[id] = s->name;
    // Comes after the note above, since it replaces the stored name; s may no longer point at a
    // valid entry afterwards.
    surfaces_.setSurfaceName(id, text.toStdString());
}

// Passes on the id and the old name only; the new name is already in the list from the last
// keystroke.
void VideoDisplayEditor::commitRename(const Uuid& id) {
    const auto it = renameFrom_.find(id);
    // Return followed by a focus move ends here the second time, with nothing left to commit.
    if (it == renameFrom_.end()) return;
    // Taken out first: the store's commit changes the list, which may bring us back here.
    const std::string from = std::move(it->second);
    renameFrom_.erase(it);
    // Without the clocks group the pending entry is simply dropped.
    if (clocks_) clocks_->commitVideoSurfaceRename(id, from);
    // The field shows what was kept (trimmed, or the old name back), even while it has the focus.
    const auto row = rowsById_.find(id);
    // Looked up after the commit, which may have changed the list. Either can be missing: refresh
    // drops a removed display's row but leaves its pending rename.
    const VideoSurface* s = surfaceOf(surfaces_.surfaces(), id);
    if (row != rowsById_.end() && s && row->second.name->text() != themed::qs(s->name))
        row->second.name->setText(themed::qs(s->name));
}

void VideoDisplayEditor::commitAllRenames() {
    std::vector<Uuid> keys = pendingRenames();
    for (const Uuid& id : keys)
        commitRename(id);
}

// Works out which name field, if any, now has the focus. Moving from A's field to B's commits A;
// moving to a button or out of the application commits all.
void VideoDisplayEditor::focusMoved(QWidget* now) {
    std::optional<Uuid> naming;
    for (const auto& [id, row] : rowsById_)
        if (now && row.name == now) naming = id;
    // Moves among widgets that are not name fields compare empty with empty and stop here.
    if (naming == naming_) return;
    // Set before the commits, so that a focus change they set off is compared with the new state.
    naming_ = naming;
    // The field that just took the focus keeps its own rename pending.
    for (const Uuid& id : pendingRenames())
        if (!naming || id != *naming) commitRename(id);
}

// Does not wait for a focus change; a rename that focusMoved already committed is no longer
// pending, so both may run.
void VideoDisplayEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    commitAllRenames();
}

} // namespace qv
