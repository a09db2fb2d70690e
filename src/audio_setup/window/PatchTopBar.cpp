/*
 * Lays out the title and the controls of the bar and ties them to calls on the patch store. The
 * button handlers set no widget state: what they change comes back through signals, to refresh()
 * for the live and draft states and to refreshPresets() for the menu. The menu is brought up to
 * date from two sides, after a merged options change and just before it opens, and a cached list
 * ends the call early when nothing differs.
 */
#include "audio_setup/window/PatchTopBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "audio_setup/window/PatchButtons.h"
#include "audio_setup/window/PatchRegionKit.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

const QString kPatchLiveSubtitle =
    QStringLiteral("Pick the interface \u2192 set rate & buffer \u2192 route buses. Live mode pushes every edit.");
const QString kPatchDraftSubtitle =
    QStringLiteral("Pick the interface \u2192 set rate & buffer \u2192 route buses \u2192 Apply. Close keeps drafts.");

// Returns the block, owned by `parent`, and hands the subtitle label back through the reference so
// that refresh() can change it. The draft text set here lasts until the constructor's first
// refresh().
QWidget* titleBlock(QLabel*& subtitle, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(ShellStyle::label(QStringLiteral("I/O SETUP"), QVFonts::tracked(QVFonts::mono(10, QFont::Bold), 1.2),
                                        toQColor(QVColor::accent), block));
    column->addWidget(ShellStyle::label(QStringLiteral("Audio Patch"), QVFonts::system(17, QFont::DemiBold),
                                        toQColor(QVColor::text), block));
    subtitle = ShellStyle::label(kPatchDraftSubtitle, QVFonts::system(11), toQColor(QVColor::muted), block);
    // Where the controls leave too little room for one line, the hint wraps rather than losing its end.
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    return block;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& PatchTopBar::presetNames() {
    static const std::vector<std::string> names{"Arena", "Rehearsal", "Press"};
    return names;
}

PatchTopBar::PatchTopBar(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("patchTopBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(16);
    // The title block takes the room the controls leave (its text stays leading).
    row->addWidget(titleBlock(subtitle_, this), 1, Qt::AlignVCenter);

    // The button and menu handlers capture these references instead of `this`, so the patch store
    // and the shell state have to outlive the bar.
    AudioPatch& patch = ctx_.patch;
    ShellState& shell = ctx_.shell;

    live_ = new QCheckBox(QStringLiteral("Live"), this);
    live_->setObjectName(QStringLiteral("liveMode"));
    live_->setToolTip(QStringLiteral("When on, every edit pushes into the live engine (no Apply step). When off, "
                                     "edits stay as a draft until Apply."));
    // clicked, unlike toggled, isn't emitted by setChecked(), so refresh() moving the switch can't
    // come back here as a mode change.
    connect(live_, &QCheckBox::clicked, this, [&patch](bool on) { patch.switchIoPatchLiveMode(on); });

    refresh_ = patch::secondaryBtn(QStringLiteral("Refresh"), [&patch, &shell] {
        // The lists themselves arrive later, when the sound server has answered.
        patch.refreshDevices();
        patch.refreshIoHealthWarnings();
        shell.setStatusMessage("Devices refreshed");
    }, this);
    reset_ = patch::secondaryBtn(QStringLiteral("Reset defaults"), [&patch] { patch.resetPatchToFactory(); }, this);

    presets_ = new QPushButton(QStringLiteral("Presets"), this);
    presets_->setObjectName(QStringLiteral("presets"));
    presets_->setFlat(true);
    presets_->setCursor(Qt::PointingHandCursor);
    presets_->setStyleSheet(patch::secondaryStyle(QStringLiteral("QPushButton")));
    // setMenu() leaves ownership with the caller; the button as parent is what deletes the menu.
    menu_ = new QMenu(presets_);
    presets_->setMenu(menu_);

    apply_ = patch::primaryBtn(QStringLiteral("Apply"), [&patch] { patch.applyAudioIoConfig(); }, this);
    apply_->setObjectName(QStringLiteral("apply"));
    close_ = patch::secondaryBtn(QStringLiteral("Close"), [&patch] { patch.requestCloseAudioPatch(true); }, this);
    close_->setObjectName(QStringLiteral("close"));

    for (QWidget* control : {static_cast<QWidget*>(live_), static_cast<QWidget*>(refresh_),
                             static_cast<QWidget*>(reset_), static_cast<QWidget*>(presets_),
                             static_cast<QWidget*>(apply_), static_cast<QWidget*>(close_)})
        row->addWidget(control, 0, Qt::AlignVCenter);

    // Both signals lead to one refresh() that reads both states anew, so it doesn't matter which
    // of them arrives first.
    connect(&patch, &AudioPatch::ioPatchDirtyChanged, this, &PatchTopBar::refresh);
    connect(&patch, &AudioPatch::ioPatchLiveModeChanged, this, &PatchTopBar::refresh);
    // A preset saved from the menu changes the options while its action still runs: the menu is built
    // anew after that event, and before it opens.
    auto* later = new patch::RedrawLater(this, [this] { refreshPresets(); });
    connect(&ctx_.document, &ShowDocument::showOptionsChanged, later, &patch::RedrawLater::request);
    connect(menu_, &QMenu::aboutToShow, this, &PatchTopBar::refreshPresets);
    // Both calls fetch the state at construction, for which no signal will come.
    refresh();
    refreshPresets();
}

// Compares text and switch with the store before setting them, so repeated signals leave unchanged
// widgets alone.
void PatchTopBar::refresh() {
    const AudioPatch& patch = ctx_.patch;
    const bool live = patch.ioPatchLiveMode();
    if (live_->isChecked() != live) {
        const QSignalBlocker quiet(live_);
        live_->setChecked(live);
    }
    const QString& subtitle = live ? kPatchLiveSubtitle : kPatchDraftSubtitle;
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
    // The button's text is updated below even while it is hidden, so it is right as soon as draft
    // mode shows it again.
    apply_->setVisible(!live);
    const QString apply = patch.ioPatchDirty() ? QStringLiteral("Apply \u25cf") : QStringLiteral("Apply");
    if (apply_->text() != apply) apply_->setText(apply);
}

// Compares ids and names in order: adding, removing, renaming or moving a preset rebuilds the
// menu. A change inside a preset doesn't, and needn't, because loading goes by id.
void PatchTopBar::refreshPresets() {
    std::vector<std::pair<Uuid, std::string>> presets;
    for (const auto& p : ctx_.document.showOptions().patchPresets)
        presets.emplace_back(p.id, p.name);
    // The flag matters on the first call. With no saved presets the new list equals the still
    // empty listed_, and without the flag the Save entries would not be added.
    if (menuBuilt_ && presets == listed_) return;
    menuBuilt_ = true;
    listed_ = std::move(presets);

    // Deletes the actions the menu owns, so this must not run while one of their handlers is still
    // at work; hence the delayed call on an options change.
    menu_->clear();
    AudioPatch& patch = ctx_.patch;
    for (const auto& name : presetNames())
        menu_->addAction(QStringLiteral("Save \u201c%1\u201d").arg(QString::fromStdString(name)),
                         [&patch, name] { patch.savePatchPreset(name); });
    if (listed_.empty()) return;
    menu_->addSeparator();
    // A single ampersand in menu text marks a shortcut letter, so "A & B" is passed as "A && B" to
    // show as written. `id = id` gives the handler its own copy, which stays valid when listed_ is
    // replaced.
    for (const auto& [id, name] : listed_)
        menu_->addAction(QStringLiteral("Load ") + QString::fromStdString(name).replace('&', QStringLiteral("&&")),
                         [&patch, id = id] { patch.loadPatchPreset(id); });
}

void PatchTopBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), toQColor(QVColor::panel)); }

} // namespace qv
