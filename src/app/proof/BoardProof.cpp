/*
 * Takes pictures of the running program without anyone at the screen. scheduleIfRequested() opens
 * the wanted surface and starts a chain of two timed steps on the store's clock; both write
 * picture and report, and the second adds the marker and may quit. The board is drawn into an
 * image of fixed size, while settings and patch are grabbed from a live window. File output goes
 * through write(), which collects the failures that decide the exit status.
 */
#include "app/proof/BoardProof.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QWidget>

#include <cstdio>

#include "app/proof/ProofReport.h"
#include "engine/AudioEngine.h"
#include "platform/core/AtomicFile.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"

namespace qv::app {

namespace {

// Compared with the frame, decorations included; both width and height must reach it for a window
// to be considered.
constexpr QSize kMinimumWindow{600, 400};
const QColor kTileBackground{12, 15, 22};

// The tile on its padded, opaque background.
class TileFrame final : public QWidget {
public:
    explicit TileFrame(std::unique_ptr<QWidget> tile) {
        // 160 × 90 with 20 on each side makes a frame of 200 × 130.
        setFixedSize(BoardProof::kTileSize + QSize(2, 2) * BoardProof::kTilePadding);
        tile->setParent(this);
        // A tile that paints beyond its card (the outline's outer half) is larger by as much on each side.
        const QRect card(QPoint(BoardProof::kTilePadding, BoardProof::kTilePadding), BoardProof::kTileSize);
        // A size hint of 163 × 92 gives an extra of 3 × 2: 1 goes to the left and 2 to the right,
        // 1 above and 1 below, so an odd remainder is not lost. A smaller or invalid hint is
        // raised to zero and the tile gets just the card.
        const QSize extra = (tile->sizeHint() - BoardProof::kTileSize).expandedTo(QSize(0, 0));
        tile->setGeometry(card.adjusted(-extra.width() / 2, -extra.height() / 2, extra.width() - extra.width() / 2,
                                        extra.height() - extra.height() / 2));
        // The frame is the tile's Qt parent by now and deletes it; keeping the pointer would
        // delete it twice.
        tile.release();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kTileBackground); }
};

// A sheet: a dialog of the window it belongs to.
bool isSheet(const QWidget& w) {
    return w.windowType() == Qt::Sheet || (qobject_cast<const QDialog*>(&w) && w.parentWidget());
}

std::optional<QByteArray> pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

} // namespace

BoardProof::BoardProof(std::optional<ProofOptions> options, BoardProofViews views, QObject* parent)
    : QObject(parent), options_(std::move(options)), views_(std::move(views)) {}

BoardProof::~BoardProof() {
    // The waiting step holds a bare this, so it must not fire after the object is gone.
    if (step_) step_->cancel();
}

void BoardProof::scheduleIfRequested(AppStore& store) {
    if (!options_ || scheduled_) return;
    // Raised before the surface is opened, so a call arriving while that happens returns at once.
    scheduled_ = true;
    store_ = &store;
    const std::string kind = options_->surfaceKind();
    // The surface opens before the timer starts and so has the full capture delay to come up and
    // settle.
    if (kind == "settings") store.shell().openSettings(SettingsPane::general);
    if (kind == "patch" && views_.openAudioPatch) views_.openAudioPatch(store);
    step_ = store.clock().after(kCaptureDelay, [this] { captureStep(); });
}

void BoardProof::captureStep() {
    // The store is held by a QPointer: if it was destroyed while the step waited, the run ends
    // here without a marker.
    if (!store_) return;
    writeReport(options_->report);
    captureMainWindow(options_->picture, options_->surfaceKind());
    step_ = store_->clock().after(kSettleDelay, [this] { finalStep(); });
}

void BoardProof::finalStep() {
    step_.reset();
    if (!store_) return;
    // Both files once more, showing the state after the further settling time.
    captureMainWindow(options_->picture, options_->surfaceKind());
    writeReport(options_->report);
    // Comes after both files, so whoever waits for the marker finds the second round of writing
    // over.
    write(options_->marker(), "ok\n");
    finished_ = true;
    // Only failed writes count towards the status. A window that could not be pictured leaves its
    // code in the error file and adds no failure, unless that file cannot be written either.
    if (options_->quitWhenDone && views_.quit) views_.quit(failures_.empty() ? 0 : kWriteFailedStatus);
}

// Each failed attempt adds a line, so a path that fails in both rounds is listed twice.
bool BoardProof::write(const std::filesystem::path& to, const std::string& bytes) {
    std::string error;
    if (writeFileAtomically(to, bytes, &error)) return true;
    const std::string line = to.string() + ": " + error;
    std::fprintf(stderr, "Quorvales board proof: could not write %s\n", line.c_str());
    failures_.push_back(line);
    return false;
}

void BoardProof::writeError(const std::string& code) { write(options_->errorFile(), code + "\n"); }

void BoardProof::writeReport(const std::filesystem::path& to) {
    if (!store_) return;
    write(to, boardProofReport(*store_, Date::now(), QCoreApplication::applicationVersion().toStdString()));
}

void BoardProof::captureMainWindow(const std::filesystem::path& to, const std::string& surfaceKind) {
    // The board as its files were found: the file checks asked for off the main thread are back first (the
    // proof runs headless; nothing waits on it).
    if (store_) store_->media().waitForChecks();
    QMainWindow* window = views_.mainWindow ? views_.mainWindow() : nullptr;
    // Drawing the board needs the store, an empty surface kind and a main window with content.
    // Everything else goes to the live window search, without a preferred surface when the store
    // is gone.
    if (!store_ || !surfaceKind.empty() || !window || !window->centralWidget()) {
        captureWindowCache(to, store_ ? surfaceKind : std::string());
        return;
    }
    renderContent(*window, to);
    // A local copy, so the pad passed on below stays valid while the tile is built.
    const SoundPage page = store_->document().currentPage();
    if (page.buttons.empty() || !views_.padTile) return;
    if (auto tile = views_.padTile(*store_, page.buttons.front(), kTileSize)) {
        // The frame lives only for this picture and takes the tile with it. At scale 2 its 200 ×
        // 130 become 400 × 260 pixels.
        TileFrame frame(std::move(tile));
        render(frame, kScale, options_->tilePicture());
    }
}

void BoardProof::renderContent(QMainWindow& window, const std::filesystem::path& to) {
    // The content at exactly the picture's size: the window grows or shrinks by the difference for the
    // picture and then takes its own size back.
    QWidget& content = *window.centralWidget();
    const QSize kept = window.size();
    const QSize minimum = window.minimumSize();
    // The window's own minimum could keep it from shrinking to the picture's size, so it is lifted
    // until the size is back.
    window.setMinimumSize(0, 0);
    // Adds the gap between picture and content to the window. With a window of 1280 × 800 and
    // content of 1280 × 740 this gives 1440 × 960, which leaves 1440 × 900 for the content.
    window.resize(kept + kBoardSize - content.size());
    // Resizing alone may leave the layout pending; it is run now so that the size checked below is
    // the new one.
    if (QLayout* layout = window.layout()) layout->activate();
    QCoreApplication::sendPostedEvents();
    if (content.size() == kBoardSize) {
        // 2880 × 1800 pixels. The pixel ratio lets the content paint in its own 1440 × 900
        // coordinates, only sharper.
        QImage image(kBoardSize * kScale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kScale);
        image.fill(Qt::transparent);
        content.render(&image);
        if (const auto png = pngOf(image)) write(to, png->toStdString());
    }
    window.resize(kept);
    window.setMinimumSize(minimum);
}

bool BoardProof::render(QWidget& view, double scale, const std::filesystem::path& to) {
    // Shown without a screen, so layouts and style run as they would in a window.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::sendPostedEvents();
    // An empty view would give a null image and nothing to write.
    if (view.width() < 1 || view.height() < 1) return false;
    QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view.render(&image);
    const auto png = pngOf(image);
    if (!png) return false;
    return write(to, png->toStdString());
}

void BoardProof::captureWindowCache(const std::filesystem::path& to, const std::string& preferredSurface) {
    std::vector<QWidget*> candidates;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QRect frame = w->frameGeometry();
        // Widgets marked as not shown on screen count as visible to Qt but have no real window, as
        // with the view in render().
        if (w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen) && frame.width() >= kMinimumWindow.width() &&
            frame.height() >= kMinimumWindow.height())
            candidates.push_back(w);
    }
    QWidget* chosen = nullptr;
    for (QWidget* w : candidates) {
        // The first match wins, in whatever order Qt lists the windows. With no preferred surface
        // this loop chooses nothing.
        if (chosen) break;
        if (preferredSurface == "settings" && isSheet(*w)) chosen = w;
        if (preferredSurface == "patch" && w->windowTitle().contains("Audio Patch", Qt::CaseInsensitive)) chosen = w;
    }
    // The active window has to be among the candidates, so the size and visibility conditions hold
    // for it too.
    if (!chosen && QApplication::activeWindow() &&
        std::find(candidates.begin(), candidates.end(), QApplication::activeWindow()) != candidates.end())
        chosen = QApplication::activeWindow();
    if (!chosen) {
        // Starts below any possible area, so the first candidate is always taken; of two equal
        // windows the earlier one stays.
        qint64 largest = -1;
        for (QWidget* w : candidates) {
            const qint64 area = qint64(w->frameGeometry().width()) * w->frameGeometry().height();
            if (area > largest) {
                largest = area;
                chosen = w;
            }
        }
    }
    if (!chosen) return writeError("NO_WINDOW");
    // A headless screen may be smaller than the patch window: the picture shows it at its own size.
    const bool patchWindow = chosen->windowTitle().contains("Audio Patch", Qt::CaseInsensitive);
    const QSize kept = chosen->size();
    // The window's minimum wins over the picture's size: with a minimum of 1100 × 600 it becomes
    // 1100 × 720.
    if (patchWindow) chosen->resize(kPatchSize.expandedTo(chosen->minimumSize()));
    if (QLayout* layout = chosen->layout()) layout->activate();
    QCoreApplication::sendPostedEvents();
    if (chosen->width() <= 1 || chosen->height() <= 1) return writeError("NO_BITMAP");
    // grab() uses the window's own pixel ratio, so kScale plays no part in this picture.
    const QPixmap pixmap = chosen->grab();
    // The size goes back before the pixmap is checked, so an empty grab does not leave the window
    // resized.
    if (patchWindow) chosen->resize(kept);
    if (pixmap.isNull()) return writeError("NO_BITMAP");
    const auto png = pngOf(pixmap.toImage());
    if (!png) return writeError("NO_PNG");
    write(to, png->toStdString());
}

} // namespace qv::app
