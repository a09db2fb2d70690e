#include "shell/sheets/ShellSheets.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/PlaceholderPanel.h"
#include "shell/frame/AppWindowPlacement.h"
#include "shell/layouts/ViewLayoutManager.h"
#include "shell/panels/PlayLogSheet.h"
#include "shell/panels/UndoHistoryPanel.h"
#include "shell/sheets/CompactSheet.h"
#include "shell/top/TopChromeBar.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

using Sheet = ShellState::Sheet;

/// The placeholder content: what the sheet will be, and a way out.
QWidget* placeholderContent(const ShellSheets::SheetEntry& entry, QDialog* dialog) {
    auto* w = new QWidget(dialog);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new PlaceholderPanel(entry.title, entry.description), 1);
    auto* close = new QPushButton("Close");
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    return w;
}

} // namespace

const std::vector<ShellSheets::SheetEntry>& ShellSheets::entries() {
    static const std::vector<SheetEntry> list{
        {Sheet::showAEM,
         "Cue Effects Editor",
         "trim, fades, EQ, stereo image, dynamics, effects, MIDI and video of the pad",
         {1040, 720},
         {960, 640}},
        {Sheet::showWaveformStudio,
         "Waveform Studio",
         "marks, fades and envelopes on a zoomable waveform",
         {960, 645},
         {825, 540}},
        {Sheet::showLog, "Play Log", "", {640, 420}, {}},
        // Beside the board: a venue changes its settings during sound check, with the board in reach.
        {Sheet::showSetup,
         "Settings",
         "general, board, stacks, clock, output and control settings",
         {920, 700},
         {720, 560},
         true},
        {Sheet::showLayoutManager, "View Layouts", "apply, save, rename and reset view layouts", {560, 520}, {}},
        {Sheet::showLibrary,
         "Media Library",
         "watched folders, their tracks, and relinking of missing media",
         {900, 600},
         {}},
        {Sheet::showMiniDaw,
         "Audio Editor",
         "four tracks of clips with fades, envelopes and a mix export",
         {1280, 820},
         {960, 640}},
        {Sheet::showSystemAudioRecorder,
         "Audio Recorder",
         "records the system's, an application's or an input's audio into a take",
         {940, 740},
         {},
         true},
        {Sheet::showUndoHistory, "History", "", {440, 480}, {}},
        {Sheet::showRecoveryBrowser,
         "Recovery Files",
         "browse and restore the recovery snapshots of the show",
         {720, 520},
         {}},
        {Sheet::showMissingMedia, "Media Sync", "find and relink the show's missing media files", {820, 560}, {}},
        {Sheet::showSaveProject, "Save Project", "name the project and choose its folder", {480, 500}, {}},
        {Sheet::showMidiMap,
         "MIDI Map",
         "the notes and controllers bound to pads, stack steps and commands",
         {760, 540},
         {}},
        {Sheet::stackRenumberSheet, "Renumber Cues", "renumber the cues of the active stack", {420, 320}, {}},
        {Sheet::showHelp,
         "Help",
         "the operator manual, browsed and searched inside the application",
         {1040, 700},
         {960, 640}},
    };
    return list;
}

ShellSheets::ShellSheets(ShellState& shell, ShowDocument& document, ViewPrefs& view, Contents contents, QWidget* window)
    : QObject(window), shell_(shell), document_(document), view_(view), contents_(std::move(contents)),
      window_(window) {
    connect(&shell_, &ShellState::shownChanged, this, &ShellSheets::sync);
    sync();
}

ShellSheets::~ShellSheets() {
    // A sheet's content may lower its own flag while it is destroyed; nothing is left to sync then.
    disconnect(&shell_, nullptr, this, nullptr);
    closingFromStore_ = true;
    for (auto& [sheet, dialog] : open_)
        delete dialog.data();
}

QDialog* ShellSheets::dialog(ShellState::Sheet sheet) const {
    auto it = open_.find(sheet);
    return it == open_.end() ? nullptr : it->second.data();
}

bool ShellSheets::isPlaceholder(ShellState::Sheet sheet) const {
    auto it = placeholder_.find(sheet);
    return dialog(sheet) && it != placeholder_.end() && it->second;
}

bool ShellSheets::wanted(ShellState::Sheet sheet) const {
    if (sheet == Sheet::showUndoHistory) return shell_.isShown(sheet) && !shell_.isShown(Sheet::showMiniDaw);
    return shell_.isShown(sheet);
}

void ShellSheets::sync() {
    for (const SheetEntry& entry : entries()) {
        const bool want = wanted(entry.sheet);
        if (want && !dialog(entry.sheet))
            open(entry);
        else if (!want && dialog(entry.sheet))
            close(entry.sheet);
    }
}

QWidget* ShellSheets::content(const SheetEntry& entry, QWidget* parent, bool& placeholder) {
    placeholder = false;
    switch (entry.sheet) {
    case Sheet::showLog: return new PlayLogSheet(document_, shell_, parent);
    case Sheet::showUndoHistory: return new UndoHistoryPanel(document_, shell_, parent);
    case Sheet::showLayoutManager: return new ViewLayoutManager(view_, shell_, parent);
    default: break;
    }
    auto it = contents_.find(entry.sheet);
    if (it != contents_.end() && it->second) {
        // A pad editor without its pad shows an empty sheet rather than failing.
        if (entry.sheet == Sheet::showAEM && !shell_.editingButton()) return new QWidget(parent);
        if (entry.sheet == Sheet::showWaveformStudio && !shell_.waveformStudioButton()) return new QWidget(parent);
        return it->second(parent);
    }
    placeholder = true;
    return placeholderContent(entry, static_cast<QDialog*>(parent));
}

void ShellSheets::setCommandsOfEverySheet(QList<QAction*> commands) {
    everySheet_.clear();
    for (QAction* a : commands)
        everySheet_.push_back(a);
    for (auto& [sheet, dialog] : open_)
        if (dialog)
            for (QAction* a : commands)
                dialog->addAction(a);
}

void ShellSheets::open(const SheetEntry& entry) {
    auto* dialog = new QDialog(window_);
    for (const auto& a : everySheet_)
        if (a) dialog->addAction(a);
    dialog->setObjectName(QStringLiteral("sheet.") + entry.title);
    dialog->setWindowTitle(entry.title);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    bool placeholder = false;
    QWidget* body = content(entry, dialog, placeholder);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    if (body->minimumSize() != body->maximumSize() || body->maximumWidth() >= QWIDGETSIZE_MAX) {
        dialog->setMinimumSize(entry.minimum.isEmpty() ? QSize(320, 200) : entry.minimum);
        dialog->resize(entry.frame);
    }
    placeholder_[entry.sheet] = placeholder;
    open_[entry.sheet] = dialog;
    const Sheet sheet = entry.sheet;
    connect(dialog, &QDialog::finished, this, [this, sheet, dialog] {
        if (this->dialog(sheet) == dialog) open_.erase(sheet);
        if (!closingFromStore_) shell_.setShown(sheet, false);
    });
    if (auto* foldable = entry.besideBoard ? dynamic_cast<CompactSheet*>(body) : nullptr) {
        // A window that folds into a strip is placed again in the form its own control asks for.
        QPointer<QDialog> shown(dialog);
        foldable->setOnFormAsked([this, shown, foldable, whole = entry.frame](bool compact) {
            if (shown) arrangeBesideBoard(shown, foldable, whole, compact);
        });
        arrangeBesideBoard(dialog, foldable, entry.frame, std::nullopt);
    } else if (entry.besideBoard) {
        placeBesideBoard(dialog);
    } else {
        placeOverBoard(dialog);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

ShellSheets::Band ShellSheets::bandAboveDock() const {
    const QRect inner = window_->geometry();
    const QRect outer = window_->frameGeometry();
    constexpr int kGap = 4;
    Band band{outer.top(), outer.bottom(), inner.top() - outer.top(), outer.bottom() - inner.bottom()};
    // Inside the screen's margin as well, where every window is kept as it shows.
    if (const QScreen* screen = window_->screen()) {
        const QRect area = screen->availableGeometry();
        band.ceiling = std::max(band.ceiling, area.top() + placement::kScreenInset);
        band.floor = std::min(band.floor, area.bottom() - placement::kScreenInset);
    }
    if (kept_ && kept_->isVisible() && kept_->window() == window_)
        band.floor = std::min(band.floor, kept_->mapToGlobal(QPoint(0, 0)).y() - 1 - kGap);
    return band;
}

// The sheet's height lowered to the band, as far as its content allows; its frame's height is returned.
// Before the sheet first shows its decorations are not known: the main window's stand in.
int ShellSheets::fitIntoBand(QDialog* dialog, const Band& band) {
    if (!dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
    const int room = band.floor - band.lowerEdge - (band.ceiling + band.titleBar) + 1;
    if (room > 0 && dialog->height() > room) {
        const int height = std::max(room, std::max(dialog->minimumSizeHint().height(), 1));
        if (dialog->minimumHeight() > height) dialog->setMinimumHeight(height);
        dialog->resize(dialog->width(), height);
    }
    return dialog->height() + band.titleBar + band.lowerEdge;
}

// Centred over the main window and clear of the kept piece at its bottom (the dock): the sheet's frame
// lies between the main window's top edge and the dock.
void ShellSheets::placeOverBoard(QDialog* dialog) const {
    const Band band = bandAboveDock();
    const int frameHeight = fitIntoBand(dialog, band);
    const QRect inner = window_->geometry();
    const int top = band.ceiling + std::max(0, (band.floor - band.ceiling + 1 - frameHeight) / 2);
    dialog->move(inner.center().x() - dialog->width() / 2 - (inner.left() - window_->frameGeometry().left()), top);
}

// Over the main window's top right corner, kept on its screen (or over the main window where that lies
// past the screen) and above the dock: the dock's Stop and the board's first columns stay in sight.
void ShellSheets::placeBesideBoard(QDialog* dialog) const {
    const Band band = bandAboveDock();
    fitIntoBand(dialog, band);
    QRect spot({}, dialog->size());
    spot.moveTopRight(window_->geometry().topRight());
    if (const QScreen* screen = window_->screen()) {
        const QRect room = screen->availableGeometry().united(window_->geometry());
        spot.moveRight(std::min(spot.right(), room.right()));
        spot.moveLeft(std::max(spot.left(), room.left()));
        spot.moveTop(std::max(spot.top(), room.top()));
    }
    spot.moveTop(std::max(spot.top(), band.ceiling));
    dialog->move(spot.topLeft());
}

ShellSheets::BesidePlacement ShellSheets::placementBesideBoard(const QRect& room, const QRect& mainFrame,
                                                                const QRect& topBar, QSize whole, QSize strip) {
    const auto onRoom = [&](QRect r) {
        r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() - r.height() + 1)));
        return r;
    };
    // Beside the main window where the screen has room for the whole window: nothing of it is covered.
    if (!room.isEmpty() && room.right() - mainFrame.right() >= whole.width())
        return {false, onRoom(QRect(QPoint(mainFrame.right() + 1, mainFrame.top()), whole))};
    if (!room.isEmpty() && mainFrame.left() - room.left() >= whole.width())
        return {false, onRoom(QRect(QPoint(mainFrame.left() - whole.width(), mainFrame.top()), whole))};
    // Else the strip over the top bar's right end (its search, menus and buttons): the pads, the stage
    // hero and the dock with Stop stay in sight and in reach.
    constexpr int kEdge = 8, kMostWidth = 620;
    const int width = std::clamp(int(topBar.width() * 0.43), strip.width(),
                                 std::max(strip.width(), std::min(kMostWidth, topBar.width() - 2 * kEdge)));
    const int top = topBar.top() + std::max(0, (topBar.height() - strip.height()) / 2);
    return {true, QRect(topBar.right() - kEdge - width + 1, top, width, strip.height())};
}

QRect ShellSheets::topBarOnScreen() const {
    const auto* main = qobject_cast<const QMainWindow*>(window_);
    const int menu = main && main->menuBar() && main->menuBar()->isVisible() ? main->menuBar()->height() : 0;
    const QRect inside = window_->geometry();
    const auto* bar = window_->findChild<const TopChromeBar*>();
    if (bar && bar->isVisible()) return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    return QRect(inside.left(), inside.top() + menu, inside.width(), 0);
}

void ShellSheets::arrangeBesideBoard(QDialog* dialog, CompactSheet* content, QSize whole,
                                     std::optional<bool> compact) const {
    const QScreen* screen = window_->screen();
    const QRect room = screen ? screen->availableGeometry() : window_->frameGeometry();
    BesidePlacement place =
        placementBesideBoard(room, window_->frameGeometry(), topBarOnScreen(), whole, content->compactMinimum());
    // The form the operator asked for: the strip where the whole window would go beside, or the whole
    // window where the rule gives the strip (placed then as every window beside the board is).
    const bool corner = compact && !*compact && place.compact;
    if (compact && *compact && !place.compact)
        place = placementBesideBoard(QRect(), window_->frameGeometry(), topBarOnScreen(), whole,
                                     content->compactMinimum());
    if (corner) place.compact = false;
    const bool wasShown = dialog->isVisible();
    content->setCompact(place.compact);
    // The strip is a bar of its own, without the window system's frame, so that it is no taller than the
    // top bar it lies over; it keeps its Close.
    if (dialog->windowFlags().testFlag(Qt::FramelessWindowHint) != place.compact) {
        dialog->setWindowFlag(Qt::FramelessWindowHint, place.compact);
        if (wasShown) dialog->show();
    }
    if (place.compact) {
        dialog->setFixedSize(place.frame.size());
        dialog->move(place.frame.topLeft());
        return;
    }
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->resize(whole);
    if (corner)
        placeBesideBoard(dialog);
    else
        dialog->move(place.frame.topLeft());
}

void ShellSheets::close(ShellState::Sheet sheet) {
    QDialog* d = dialog(sheet);
    open_.erase(sheet);
    if (!d) return;
    closingFromStore_ = true;
    d->reject();
    closingFromStore_ = false;
}

} // namespace qv
