/*
 * Draws the show from the store at each paint and keeps no copy of it: store signals only ask for
 * a repaint, and paintEvent reads the theme, the show and the current page afresh. The single tile
 * view differs in holding its own pad, though its colours and playing state still come from the
 * store. The window keeps its title and status label in step by signals and leaves the decision to
 * close to a callback. The widgets hold the store by reference, so it has to outlive them.
 */
#include "app/PlainShowWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>

#include <cmath>

#include "store/AppStore.h"

namespace qv::app {

namespace {

// Unpacks 0xRRGGBB and ignores the top byte: 0xFF8000 gives 255, 128, 0.
QColor rgb(std::uint32_t c) { return QColor(int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff)); }

QString lengthText(double seconds) {
    // Written as a negated test so that NaN, as well as zero and negative lengths, gives no text.
    if (!(seconds > 0)) return {};
    // Rounded before the split into minutes, so 59.6 becomes 60 and reads 1:00, never 0:60. Hours
    // are not split off: 3725 seconds read 62:05.
    const int whole = int(std::lround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Shared by the board and the single tile view. The painter's state is saved and restored around
// the drawing, so one tile's font and pen do not leak into the next.
void paintPadTile(QPainter& p, const QRectF& rect, const AppStore& store, const SoundButton& pad) {
    const BoardTheme& theme = store.theme();
    const bool playing = store.audiblyPlayingButtonIds().count(pad.id) != 0;
    const bool empty = !pad.filePath || pad.filePath->empty();
    // Later choices win: the pad's own colour replaces the theme's idle colour, and the playing
    // colour replaces both. Only a pad without a file that is not sounding is darkened.
    QColor fill = pad.colorOverride ? rgb(*pad.colorOverride) : rgb(theme.btnIdle);
    if (playing) fill = rgb(theme.btnPlay);
    if (empty && !playing) fill = fill.darker(160);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 8, 8);
    p.fillPath(shape, fill);
    p.setPen(QPen(playing ? rgb(theme.accent) : fill.lighter(130), 1));
    p.drawPath(shape);

    const QRectF inner = rect.adjusted(8, 6, -8, -6);
    // A dash marks an untitled pad with no file; an untitled pad that has a file shows no title at
    // all.
    const QString title = pad.title.empty() ? (empty ? QStringLiteral("\u2014") : QString())
                                            : QString::fromStdString(pad.title);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(empty ? QColor(255, 255, 255, 110) : QColor(Qt::white));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    font.setBold(false);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(pad.subtitle));
    p.drawText(inner, Qt::AlignRight | Qt::AlignBottom, lengthText(pad.duration));
    if (pad.hotkey && !pad.hotkey->empty()) p.drawText(inner, Qt::AlignRight | Qt::AlignTop, QString::fromStdString(*pad.hotkey));
    p.restore();
}

PadTileView::PadTileView(const AppStore& store, SoundButton pad, QWidget* parent)
    : QWidget(parent), store_(store), pad_(std::move(pad)) {}

void PadTileView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPadTile(p, QRectF(rect()), store_, pad_);
}

ShowContentView::ShowContentView(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setAutoFillBackground(false);
    // All four signals share one member type, which lets a single loop connect them. update() is
    // overloaded, so qOverload<> picks the form without arguments; it schedules a paint, and
    // several changes in a row can merge into one.
    for (auto signal : {&AppStore::showChanged, &AppStore::audiblyPlayingButtonIdsChanged, &AppStore::setURLChanged,
                        &AppStore::isDirtyChanged})
        connect(&store, signal, this, qOverload<>(&QWidget::update));
}

void ShowContentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const BoardTheme& theme = store_.theme();
    p.fillRect(rect(), rgb(theme.appBg));

    const ShowSet& show = store_.show();
    const SoundPage page = store_.currentPage();
    QString where;
    if (!show.groups.empty()) {
        const auto gi = show.selectedGroupIndex;
        // An index outside the list falls back to the first board: 5 or -1 with two boards both
        // show board 0. The enclosing test guarantees that front() exists.
        const auto& board = gi >= 0 && gi < std::int64_t(show.groups.size()) ? show.groups[std::size_t(gi)]
                                                                             : show.groups.front();
        where = QStringLiteral("Board %1 \u00b7 %2 \u00b7 %3")
                    .arg(QString::fromStdString(board.letter), QString::fromStdString(board.name),
                         QString::fromStdString(page.name));
    }
    const QRectF header(16, 10, width() - 32, 44);
    p.fillRect(QRectF(0, 0, width(), 64), rgb(theme.panel));
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(store_.windowTitle()));
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, where);

    // At least one column and one row, as both are divisors below.
    const int columns = int(std::max<std::int64_t>(page.columns, 1));
    const int rows = int(std::max<std::int64_t>(page.rows, 1));
    // The top inset is the 64-pixel header band plus the 16-pixel margin used on the other sides.
    const QRectF grid = QRectF(rect()).adjusted(16, 80, -16, -16);
    const double gap = 6;
    // The gaps lie between tiles only, one fewer than the columns. A 1280-pixel wide view with 8
    // columns has a 1248-pixel grid, less 42 for gaps, so each tile is 150.75 wide.
    const double w = (grid.width() - gap * (columns - 1)) / columns;
    const double h = (grid.height() - gap * (rows - 1)) / rows;
    // Pads beyond columns times rows stay in the page but are not drawn. Pads fill row by row:
    // with 8 columns, index 10 lands in row 1, column 2.
    for (std::size_t i = 0; i < page.buttons.size() && i < std::size_t(columns * rows); ++i) {
        const int r = int(i) / columns, c = int(i) % columns;
        paintPadTile(p, QRectF(grid.left() + c * (w + gap), grid.top() + r * (h + gap), w, h), store_, page.buttons[i]);
    }
}

PlainShowWindow::PlainShowWindow(AppStore& store) : store_(store) {
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    setCentralWidget(new ShowContentView(store, this));
    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);
    const auto retitle = [this] { setWindowTitle(QString::fromStdString(store_.windowTitle())); };
    const auto restatus = [this] { status_->setText(QString::fromStdString(store_.statusMessage())); };
    // Run once by hand, because the signals connected below report only later changes.
    retitle();
    restatus();
    for (auto signal : {&AppStore::showChanged, &AppStore::setURLChanged, &AppStore::isDirtyChanged})
        connect(&store, signal, this, retitle);
    connect(&store, &AppStore::statusMessageChanged, this, restatus);
}

// Without a handler the window just closes. A handler that returns false keeps it open, as the
// event is then ignored.
void PlainShowWindow::closeEvent(QCloseEvent* event) {
    if (!onCloseRequest || onCloseRequest())
        event->accept();
    else
        event->ignore();
}

void PlainShowWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (onShown) onShown();
}

} // namespace qv::app
