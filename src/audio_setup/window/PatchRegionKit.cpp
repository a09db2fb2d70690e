#include "audio_setup/window/PatchRegionKit.h"

#include <QLabel>
#include <QMetaObject>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"

namespace qv::patch {

QLabel* captionLabel(const QString& text, double tracking, QWidget* parent) {
    return ShellStyle::label(text, QVFonts::tracked(QVFonts::mono(9, QFont::Bold), tracking), toQColor(QVColor::muted),
                             parent);
}

QLabel* textLabel(const QString& text, double size, bool muted, QWidget* parent) {
    return ShellStyle::label(text, QVFonts::system(size), toQColor(muted ? QVColor::muted : QVColor::text), parent);
}

RedrawLater::RedrawLater(QObject* owner, std::function<void()> redraw) : QObject(owner), redraw_(std::move(redraw)) {}

void RedrawLater::request() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            redraw_();
        },
        Qt::QueuedConnection);
}

} // namespace qv::patch
