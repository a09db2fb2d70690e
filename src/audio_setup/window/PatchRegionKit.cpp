/*
 * Makes the two kinds of label from the shared theme and ties a region's redraw to the signals
 * that call for it. Signals and direct requests all go through request() into one RefreshOnce,
 * which does the merging.
 */
#include "audio_setup/window/PatchRegionKit.h"

#include <QLabel>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"

namespace qv::patch {

QLabel* captionLabel(const QString& text, double tracking, QWidget* parent) {
    return ShellStyle::label(text, QVFonts::tracked(QVFonts::mono(9, QFont::Bold), tracking), toQColor(QVColor::muted),
                             parent);
}

QLabel* textLabel(const QString& text, double size, bool muted, QWidget* parent) {
    return ShellStyle::label(text, QVFonts::system(size), toQColor(muted ? QVColor::muted : QVColor::text), parent);
}

RedrawLater::RedrawLater(QObject* owner, std::function<void()> redraw)
    : QObject(owner), redraw_(this, std::move(redraw)) {}

RedrawLater::RedrawLater(QObject* owner, const PatchViewContext& ctx, std::function<void()> redraw)
    : RedrawLater(owner, std::move(redraw)) {
    // With this object as the receiver, Qt drops both connections when the owner deletes it, so no
    // signal reaches a dead redraw.
    connect(&ctx.document, &ShowDocument::showOptionsChanged, this, &RedrawLater::request);
    connect(&ctx.live, &LiveSound::devicesChanged, this, &RedrawLater::request);
}

void RedrawLater::request() { redraw_.request(); }

} // namespace qv::patch
