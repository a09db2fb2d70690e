/*
 * Chooses the opening rectangle of the editor window and applies it on the first show. geometryOf
 * and availableArea read the real window and screen, preferredSheetFrame does the arithmetic, and
 * place sets the result. fitOnFirstShow runs place twice, with the window transparent in between.
 */
#include "audio_editor/AudioEditorWindowFit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "shell/frame/AppWindowPlacement.h"

namespace qv::audioeditor {

namespace {

constexpr double kMinWidth = 960;
constexpr double kMinHeight = 640;
const char* const kFittedProperty = "qvAudioEditorFitted";

bool roomy(const QSizeF& size) { return size.width() > 500 && size.height() > 360; }

std::optional<QRectF> availableArea(const QWidget* window) {
    // A window without a screen falls back to the primary one, and the result is empty only when
    // that is missing too.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return QRectF(screen->availableGeometry());
}

void place(QWidget& editor, const QWidget* host) {
    const std::optional<HostGeometry> geometry =
        host ? std::optional<HostGeometry>(AudioEditorChrome::geometryOf(*host)) : std::nullopt;
    // toAlignedRect rounds outwards to whole pixels. The frame fit has to follow, since it works
    // on the geometry set here.
    editor.setGeometry(AudioEditorChrome::preferredSheetFrame(geometry, availableArea(host ? host : &editor))
                           .toAlignedRect());
    // The area above is the inside of the window; with its title bar it keeps to the screen as every window.
    AppWindowPlacement::fitToScreen(&editor);
}

} // namespace

QSizeF AudioEditorChrome::preferredContentSize(const std::optional<HostGeometry>& host,
                                               const std::optional<QRectF>& screen) {
    if (host) {
        if (roomy(host->contentRect.size())) return host->contentRect.size();
        if (roomy(host->contentBounds)) return host->contentBounds;
        // A frame of 1200 × 900 gives 1200 × 872, while one of 800 × 600 is raised to 960 × 640.
        return {std::max(host->frame.width(), kMinWidth), std::max(host->frame.height() - 28, kMinHeight)};
    }
    if (!screen) return {1280, 820};
    return {std::max(screen->width() * 0.94, kMinWidth), std::max(screen->height() * 0.90, kMinHeight)};
}

QRectF AudioEditorChrome::preferredSheetFrame(const std::optional<HostGeometry>& host,
                                              const std::optional<QRectF>& visibleArea) {
    const QRectF visible = visibleArea.value_or(QRectF(80, 80, 1280, 800));
    if (!host) return visible;
    QRectF base = host->contentRect;
    if (base.width() < 500 || base.height() < 360) base = host->frame;
    // Example: a base of 800 × 600 at (1000, 500) on a visible area of 1920 × 1040 at the origin
    // grows to 960 × 640. Its right edge would be at 1960, so x becomes 960, and its bottom at
    // 1140, so y becomes 400.
    const double width = std::min(std::max(base.width(), kMinWidth), visible.width());
    const double height = std::min(std::max(base.height(), kMinHeight), visible.height());
    double x = std::max(base.left(), visible.left());
    if (x + width > visible.right()) x = visible.right() - width;
    double y = std::max(base.top(), visible.top());
    if (y + height > visible.bottom()) y = visible.bottom() - height;
    const QRectF fitted = QRectF(x, y, width, height).intersected(visible);
    // A sliver of 200 or less in either direction is not used; the whole visible area is taken
    // instead.
    return fitted.width() > 200 && fitted.height() > 200 ? fitted : visible;
}

HostGeometry AudioEditorChrome::geometryOf(const QWidget& window) {
    const QRect inside = window.geometry(); // client area, in screen coordinates for a top-level window
    return {QRectF(inside), QSizeF(window.size()), QRectF(window.frameGeometry())};
}

void AudioEditorChrome::fitOnFirstShow(QWidget& editor, const QWidget* host) {
    if (editor.property(kFittedProperty).toBool()) return;
    // The mark is kept on the widget itself, so it lasts as long as the window and later shows
    // return early.
    editor.setProperty(kFittedProperty, true);
    // Invisible between the two fits, so it never shows at a wrong size.
    editor.setWindowOpacity(0);
    place(editor, host);
    QPointer<QWidget> guard(&editor);
    QPointer<const QWidget> hostGuard(host);
    // With the editor as context, Qt drops the call if the editor is destroyed first. If only the
    // host has gone, hostGuard is null and the editor is placed on its own screen's area.
    QTimer::singleShot(0, &editor, [guard, hostGuard] {
        if (!guard) return;
        place(*guard, hostGuard.data());
        guard->setWindowOpacity(1);
    });
}

} // namespace qv::audioeditor
