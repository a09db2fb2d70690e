#include "shell/ShellRoot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/BoardShellBody.h"
#include "shell/FocusReturn.h"
#include "shell/KeyboardShellHooks.h"
#include "shell/PlaceholderPanel.h"
#include "shell/ShowKeymap.h"
#include "shell/WheelFocusRule.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/frame/AppWindowPlacement.h"
#include "shell/frame/WorkspaceFrame.h"
#include "shell/menus/MenuKit.h"
#include "shell/sheets/CopyProgressDialog.h"
#include "shell/sheets/ImportProgressDialog.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/ShellStyle.h"
#include "shell/top/TopChromeBar.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

QWidget* build(const ShellParts::Factory& factory, AppStore& store, QWidget* parent, const QString& title,
               const QString& what) {
    if (factory) return factory(store, parent);
    return new PlaceholderPanel(title, what, parent);
}

/// The parts' workspaces, with the shell's stand-ins for the board and the stacks where none was given:
/// the board's frame with placeholder pieces, and a panel saying what the stacks will be.
std::vector<ShellParts::Workspace> withStandIns(std::vector<ShellParts::Workspace> list) {
    const auto has = [&](WorkspaceMode mode) {
        return std::any_of(list.begin(), list.end(), [mode](const auto& w) { return w.mode == mode; });
    };
    if (!has(WorkspaceMode::board)) list.push_back(BoardShellBody::workspace({}));
    if (!has(WorkspaceMode::stacks))
        list.push_back({WorkspaceMode::stacks, [](AppStore&, QWidget* parent) -> QWidget* {
                            return new PlaceholderPanel(
                                "Stacks workspace", "numbered cue stacks with GO, standby and the playhead", parent);
                        }});
    return list;
}

} // namespace

ShellRoot::ShellRoot(AppStore& store, ShellParts parts, QWidget* parent)
    : QMainWindow(parent), store_(store), parts_(std::move(parts)) {
    setObjectName("ShellRoot");
    parts_.workspaces = withStandIns(std::move(parts_.workspaces));
    // Menus, tool tips and sheets are windows of their own: the dark look is the application's.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) ShellStyle::applyToApplication(*app);
    // Before any control is built: the rule takes the wheel's own focusing away as each is first shown.
    WheelFocusRule::install();
    ShellStyle::applyTo(this);
    setMinimumSize(QVMetrics::minWindow);
    // The board and the dock stay live behind every sheet and window: so do their tooltips, the whole of
    // every text they cut.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(QVMetrics::defaultWindow);
    // The windows beside this one open centred over it.
    AppWindowPlacement::rememberShowWindow(this);

    auto* column = new QWidget(this);
    column->setObjectName("ShellColumn"); // on the window's own ground, which it does not paint again
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new TopChromeBar(shell::menuServices(store_, parts_), column);
    top_ = top;
    banner_ = parts_.midiLearnBanner ? parts_.midiLearnBanner(store_, column) : nullptr;
    bodies_ = new QStackedWidget(column);
    // A secondary click on body space that offers no menu of its own opens the settings on its pane.
    bodies_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bodies_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = bodyContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(bodies_->mapToGlobal(at));
    });
    for (const auto& workspace : parts_.workspaces)
        if (workspace.buildWithWindow) buildWorkspace(workspace);
    top->setFadeTarget(bodies_);
    dock_ = build(parts_.transportDock, store_, column, "Transport dock",
                  "stop, pause, play-mode chips, output devices and the status line");
    if (!parts_.transportDock) dock_->setFixedHeight(56);

    layout->addWidget(top_);
    // The banner takes its own room above the workspace: it hides nothing that plays while a learn waits.
    if (banner_) layout->addWidget(banner_);
    layout->addWidget(bodies_, 1);
    layout->addWidget(dock_);
    setCentralWidget(column);

    connect(&store_.view(), &ViewPrefs::viewChromeChanged, this, &ShellRoot::refreshChrome);
    connect(&store_.view(), &ViewPrefs::workspaceModeChanged, this, &ShellRoot::refreshWorkspace);
    connect(&store_.document(), &ShowDocument::showChanged, this, &ShellRoot::refreshTitle);
    connect(&store_.document(), &ShowDocument::isDirtyChanged, this, &ShellRoot::refreshTitle);
    connect(&store_.document(), &ShowDocument::setURLChanged, this, &ShellRoot::refreshTitle);
    refreshChrome();
    refreshWorkspace();
    refreshTitle();

    ShellSheets::Contents sheetContents;
    for (const auto& [sheet, make] : parts_.sheets)
        if (make) sheetContents[sheet] = [this, make](QWidget* parent) { return make(store_, parent); };
    sheets_ = new ShellSheets(store_.shell(), store_.document(), store_.view(), std::move(sheetContents), this);
    sheets_->keepInSight(dock_);
    importProgress_ = new ImportProgressDialog(store_.files().qlab(), this);
    copyProgress_ = new CopyProgressDialog(store_.media(), store_.files().project(), store_.shell(), this);
    ShowKeymap::install(store_.playback(), store_.shell());
    FocusReturn::install(*this);
    new KeyboardShellHooks(store_.view(), this);
}

QMenu* ShellRoot::bodyContextMenu(QWidget* parent) {
    return WorkspaceSettingsMenu::modePrimary(store_.shell(), store_.view(), true, parent);
}

QDialog* ShellRoot::sheet(ShellState::Sheet sheet) const { return sheets_->dialog(sheet); }

QDialog* ShellRoot::importProgress() const { return importProgress_; }

CopyProgressDialog* ShellRoot::copyProgress() const { return copyProgress_; }

void ShellRoot::setCommandsOfEveryWindow(const QList<QAction*>& commands) {
    sheets_->setCommandsOfEverySheet(commands);
    for (QDialog* progress : {static_cast<QDialog*>(importProgress_), static_cast<QDialog*>(copyProgress_)})
        progress->addActions(commands);
}

ShellRoot::~ShellRoot() = default;

QWidget* ShellRoot::body() const { return bodies_->currentWidget(); }

QWidget* ShellRoot::workspaceBody(WorkspaceMode mode) const {
    const auto it = workspaceBodies_.find(mode);
    return it == workspaceBodies_.end() ? nullptr : it->second;
}

QWidget* ShellRoot::buildWorkspace(const ShellParts::Workspace& workspace) {
    QWidget*& body = workspaceBodies_[workspace.mode];
    if (!body) {
        body = workspace.body(store_, bodies_);
        bodies_->addWidget(body);
    }
    return body;
}

void ShellRoot::refreshChrome() {
    const ViewChrome& chrome = store_.view().viewChrome();
    top_->setVisible(chrome.showTopChrome);
    dock_->setVisible(chrome.showTransportDock);
}

void ShellRoot::refreshWorkspace() {
    // The workspace that leaves fades out over the one that comes, along the rail curve.
    QWidget* shown = bodies_->currentWidget();
    const bool animate = shown && QVMotion::animationsEnabled() && isVisible() && !store_.view().layoutDragging();
    const QPixmap before = animate ? bodies_->grab() : QPixmap();
    if (const ShellParts::Workspace* workspace = parts_.workspace(store_.view().workspaceMode()))
        bodies_->setCurrentWidget(buildWorkspace(*workspace));
    if (animate && bodies_->currentWidget() != shown) RevealVeil::crossFade(bodies_, before, QVMotion::rail());
}

void ShellRoot::refreshTitle() { setWindowTitle(QString::fromStdString(store_.document().windowTitle())); }

} // namespace qv
