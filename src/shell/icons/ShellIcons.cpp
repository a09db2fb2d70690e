/*
 * Turns symbol names into tinted pixmaps. A name is looked up in a fixed table, its SVG is read
 * from the Qt resources, colour and stroke width are written into the text, and the result is
 * rendered and cached. Drawing with a painter and building a QIcon both go through pixmap(), so
 * they share its cache and its record of names the table lacks. File texts, pixmaps and missing
 * names live in function statics; only the missing names can be cleared.
 */
#include "shell/icons/ShellIcons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <string>

// Stands outside namespace qv because Q_INIT_RESOURCE declares the resource's init function where
// it is expanded; inside a namespace it would name another function and fail to link.
static void initIconResources() { Q_INIT_RESOURCE(qv_icons); }

namespace qv {

namespace {

// Symbol name -> Tabler file. Filled symbols map to Tabler's filled set ("-filled").
const std::vector<std::pair<std::string_view, std::string_view>> kTable{
    {"sidebar.left", "layout-sidebar.svg"},
    {"sidebar.right", "layout-sidebar-right.svg"},
    {"rectangle.center.inset.filled", "focus-centered.svg"},
    {"magnifyingglass", "search.svg"},
    {"xmark", "x.svg"},
    {"xmark.circle.fill", "circle-x-filled.svg"},
    {"paintpalette", "palette.svg"},
    {"gearshape", "settings.svg"},
    {"questionmark.circle", "help-circle.svg"},
    {"checkmark", "check.svg"},
    {"plus", "plus.svg"},
    {"plus.rectangle.on.folder", "folder-plus.svg"},
    {"square.and.arrow.down", "download.svg"},
    {"folder.fill", "folder-filled.svg"},
    {"doc.fill", "file-filled.svg"},
    {"clock.arrow.circlepath", "history.svg"},
    {"arrow.uturn.backward", "arrow-back-up.svg"},
    {"arrow.uturn.forward", "arrow-forward-up.svg"},
    {"location.fill", "location-filled.svg"},
    {"pianokeys", "piano.svg"},
    {"music.note", "music.svg"},
    {"play.fill", "player-play-filled.svg"},
    {"pause.fill", "player-pause-filled.svg"},
    {"stop.fill", "player-stop-filled.svg"},
    {"backward.end.fill", "player-skip-back-filled.svg"},
    {"slider.horizontal.3", "adjustments-horizontal.svg"},
    {"ellipsis.circle", "dots-circle-horizontal.svg"},
    {"hand.tap", "hand-click.svg"},
    {"pencil", "pencil.svg"},
    {"arrow.up.left.and.arrow.down.right", "arrows-diagonal-2.svg"},
    {"chevron.left", "chevron-left.svg"},
    {"chevron.right", "chevron-right.svg"},
    {"chevron.down", "chevron-down.svg"},
    {"repeat", "repeat.svg"},
    {"film", "movie.svg"},
    {"exclamationmark.triangle.fill", "alert-triangle-filled.svg"},
    {"ellipsis", "dots.svg"},
    {"plus.rectangle.on.rectangle", "copy-plus.svg"},
    {"square.stack.3d.up", "stack-2.svg"},
    {"arrowtriangle.right.fill", "caret-right-filled.svg"},
    {"circle", "circle.svg"},
    {"flag.fill", "flag-filled.svg"},
    {"note.text", "notes.svg"},
    {"speaker.slash", "volume-3.svg"},
    {"speaker.wave.2.fill", "volume.svg"},
    {"checkmark.shield.fill", "shield-check-filled.svg"},
    {"clock", "clock.svg"},
    // The settings hub: its header, the show badge and the sidebar's panes.
    {"gearshape.2.fill", "settings-filled.svg"},
    {"doc.badge.gearshape", "file-settings.svg"},
    {"square.grid.3x3.fill", "layout-grid-filled.svg"},
    {"square.stack.3d.up.fill", "stack-2-filled.svg"},
    {"flag.checkered", "flag-3.svg"},
    {"timer", "stopwatch.svg"},
    {"tv.fill", "device-tv-filled.svg"},
    {"play.rectangle.on.rectangle", "video.svg"},
    {"hifispeaker.2.fill", "device-speaker-filled.svg"},
    {"point.3.connected.trianglepath.dotted", "topology-star-3.svg"},
    {"slider.vertical.3", "adjustments.svg"},
    {"antenna.radiowaves.left.and.right", "broadcast.svg"},
    {"play.rectangle.fill", "square-rounded-chevron-right-filled.svg"},
    {"lock.shield.fill", "shield-lock-filled.svg"},
    {"arrow.triangle.2.circlepath", "refresh.svg"},
    {"doc.text.fill", "file-text-filled.svg"},
    {"info.circle.fill", "info-circle-filled.svg"},
    // The manual's categories.
    {"play.circle.fill", "circle-caret-right-filled.svg"},
    {"sportscourt.fill", "ball-basketball-filled.svg"},
    {"doc.on.doc.fill", "files-filled.svg"},
    {"hifispeaker.fill", "device-speaker-filled.svg"},
    {"keyboard.fill", "keyboard-filled.svg"},
    {"wrench.and.screwdriver.fill", "tools.svg"},
    {"book.closed.fill", "book-filled.svg"},
    // The media library's windows.
    {"arrow.clockwise", "reload.svg"},
    {"link", "link.svg"},
    {"trash", "trash.svg"},
    {"plus.circle.fill", "circle-plus-filled.svg"},
    {"waveform", "wave-sine.svg"},
    {"music.note.house", "file-music.svg"},
    {"music.note.list", "playlist.svg"},
    {"externaldrive.badge.checkmark", "database-check.svg"},
    {"folder.badge.questionmark", "folder-question.svg"},
    {"tray.and.arrow.down", "inbox.svg"},
    {"finder", "folder-open.svg"},
    {"checkmark.circle.fill", "circle-check-filled.svg"},
    // The Audio Editor's export bar.
    {"square.and.arrow.up", "upload.svg"},
    {"square.grid.3x3", "layout-grid.svg"},
    {"list.bullet", "list.svg"},
    // The recorder window.
    {"waveform.badge.mic", "microphone.svg"},
    {"desktopcomputer", "device-desktop.svg"},
    {"record.circle.fill", "player-record-filled.svg"},
    {"checkmark.shield", "shield-check.svg"},
    {"power", "power.svg"},
    {"folder", "folder.svg"},
};

// One list shared by pixmap(), which adds to it, and the two public functions that read and clear
// it; built on first use.
std::vector<std::string>& unresolved() {
    static std::vector<std::string> names;
    return names;
}

// Tested from the heaviest down, so the first threshold reached wins: DemiBold gives 2.25, and
// Normal falls through to 1.75, a little thinner than the 2 written in the files.
double strokeFor(QFont::Weight weight) {
    if (weight >= QFont::Bold) return 2.5;
    if (weight >= QFont::DemiBold) return 2.25;
    if (weight >= QFont::Medium) return 2.0;
    return 1.75;
}

/// The file's text with the colour and stroke put in (Qt Svg does not resolve currentColor).
QByteArray svgText(const QString& path, const QColor& color, QFont::Weight weight) {
    // Holds the text as read, before any replacement. A file that cannot be opened is kept as an
    // empty array, so it is not tried again.
    static QHash<QString, QByteArray> files;
    auto it = files.find(path);
    if (it == files.end()) {
        QFile f(path);
        it = files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    // A copy: the replacements below detach it, so the cached text keeps its placeholders for the
    // next colour and weight.
    QByteArray text = *it;
    // HexRgb leaves the alpha out; pixmap() applies it as painter opacity.
    text.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // Matches this exact attribute text only, so a shape without it keeps the look the file gives
    // it. At Bold it becomes stroke-width="2.5".
    text.replace("stroke-width=\"2\"", QByteArray("stroke-width=\"") + QByteArray::number(strokeFor(weight)) + "\"");
    return text;
}

} // namespace

const std::vector<std::pair<std::string_view, std::string_view>>& ShellIcons::table() { return kTable; }

// A linear scan with an exact, case-sensitive match; the empty string at the end is what
// resolves() and pixmap() test for.
QString ShellIcons::resourcePath(std::string_view symbol) {
    for (const auto& [name, file] : kTable)
        if (name == symbol) return QStringLiteral(":/icons/") + QString::fromUtf8(file.data(), qsizetype(file.size()));
    return {};
}

QPixmap ShellIcons::pixmap(std::string_view symbol, const QColor& color, double size, QFont::Weight weight,
                           double devicePixelRatio) {
    // Registers the icon resources on the first call only, and before any file is opened.
    // resourcePath() can do without it, since it only reads the table.
    static bool resourcesReady = (initIconResources(), true);
    (void)resourcesReady;
    const QString path = resourcePath(symbol);
    if (path.isEmpty()) {
        // Each missing name is kept once, however often a view repaints with it.
        std::string name(symbol);
        if (std::find(unresolved().begin(), unresolved().end(), name) == unresolved().end())
            unresolved().push_back(name);
        return {};
    }
    // Device pixels, rounded and at least 1: size 16 at ratio 1.5 gives 24, and size 0.2 at ratio
    // 1 rounds to 0 and is raised to 1.
    const int px = std::max(1, int(std::lround(size * devicePixelRatio)));
    const QString key = path + QLatin1Char('|') + QString::number(color.rgba(), 16) + QLatin1Char('|') +
                        QString::number(px) + QLatin1Char('|') + QString::number(int(weight));
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    // If the file could not be read, the renderer has nothing to draw: the result is a transparent
    // pixmap, not a null one, and the name is not listed as unresolved.
    QSvgRenderer renderer(svgText(path, color, weight));
    QPixmap pm(px, px);
    // A new QPixmap starts with undefined contents, so it is cleared before the icon is drawn over
    // it.
    pm.fill(Qt::transparent);
    {
        // The block ends this painter before the pixmap is changed and copied into the cache
        // below.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The SVG text carries only the opaque colour, so translucency comes in here: alpha 128
        // draws at about half opacity.
        if (color.alpha() < 255) p.setOpacity(color.alphaF());
        renderer.render(&p, QRectF(0, 0, px, px));
    }
    // Set after drawing, so the render rectangle above counts in device pixels; set earlier, the
    // painter would scale it by the ratio.
    pm.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pm);
    return pm;
}

void ShellIcons::paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& color, double size,
                       QFont::Weight weight) {
    // A painter with no device is treated as ratio 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, color, size, weight, dpr);
    if (pm.isNull()) return;
    // Centres on the rect without clipping to it: size 16 in a 24 by 24 rect at the origin starts
    // at (4, 4), and a larger size spills over evenly on both sides.
    const QRectF target(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // The source rect is in the pixmap's own pixels and the target in logical units, so the icon
    // fills `size` whatever the ratio.
    painter.drawPixmap(target, pm, QRectF(pm.rect()));
}

// Offers a 1x and a 2x rendering, 16 and 32 pixels wide at the default size, for QIcon to choose
// from. An unknown name leaves the icon empty.
QIcon ShellIcons::icon(std::string_view symbol, const QColor& color, double size) {
    QIcon icon;
    for (double dpr : {1.0, 2.0}) {
        const QPixmap pm = pixmap(symbol, color, size, QFont::Normal, dpr);
        if (!pm.isNull()) icon.addPixmap(pm);
    }
    return icon;
}

// A live reference, not a snapshot: later misses and a clear show through it.
const std::vector<std::string>& ShellIcons::unresolvedRequests() { return unresolved(); }
void ShellIcons::clearUnresolvedRequests() { unresolved().clear(); }

} // namespace qv
