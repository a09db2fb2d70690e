/*
 * Paints a laid-out scene by turning its text blocks and fills into surface marks. The order
 * decides what covers what: black ground, idle picture, video, the texts on the stage, fills,
 * header and footer texts, and last the bar over the video. Stage marks go through a KeptMarks,
 * which is the caller's only while the ground is plain black.
 */
#include "stage/dsm/DsmScenePainter.h"

#include <QPainter>
#include <QPainterPath>

#include "stage/dsm/DsmScene.h"
#include "stage/glyphs/KeptMarks.h"
#include "stage/video/VideoPicture.h"

namespace qv {

namespace {

// Splits the texts into two passes around the fills. A new role lands in the later pass unless it
// is listed here.
bool inHero(DsmRole role) {
    switch (role) {
    case DsmRole::clock:
    case DsmRole::nowLabel:
    case DsmRole::standbyTitle:
    case DsmRole::nextLabel:
    case DsmRole::nextTitle:
    case DsmRole::message: return true;
    default: return false;
    }
}

SurfaceMark textMark(const DsmTextBlock& t) {
    // One line (the clock above all, redrawn every tick) from glyph pictures where its glyphs are large.
    if (!t.wraps && t.lines <= 1) return {SurfaceMark::Kind::line, t.box, t.color, t.text, t.font};
    // Footer text hangs from the top of its box and wraps at its width. A two-line message is
    // centred, breaks only where its text does, and may overhang its box unclipped.
    const int flags = t.wraps ? int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap)
                              : int(Qt::AlignCenter | Qt::TextDontClip);
    return {SurfaceMark::Kind::text, t.box, t.color, t.text, t.font, flags};
}

SurfaceMark fillMark(const DsmFill& f) {
    return {f.shape == DsmFill::Shape::circle ? SurfaceMark::Kind::circle : SurfaceMark::Kind::capsule, f.rect,
            f.color};
}

} // namespace

void paintDsmScene(QPainter& p, const DsmScene& scene, const QRectF& target, const DsmVideoPicture* video,
                   KeptMarks* kept) {
    p.save();
    // Over the idle picture or a video the ground is not black alone: every mark is drawn.
    KeptMarks fresh;
    // A video area without a picture stays black, so the kept marks still serve there.
    const bool overBlack = kept && scene.idleImage.isNull() && !(scene.videoArea && video) && !scene.videoOverlay;
    KeptMarks& marks = overBlack ? *kept : fresh;
    // Comes before the translate and scale, because `target` is in the caller's coordinates, and
    // before the blackout return.
    marks.begin(p, target, QBrush(Qt::black), p.deviceTransform().mapRect(target).toAlignedRect());
    // An empty size must leave here: the scale below divides by it.
    if (scene.blackout || scene.size.isEmpty()) {
        p.restore();
        return;
    }
    p.setClipRect(target);
    p.translate(target.topLeft());
    // Each axis has its own factor, so the scene fills the target exactly; 960 × 540 into 1920 ×
    // 1080 doubles both.
    p.scale(target.width() / scene.size.width(), target.height() / scene.size.height());
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (!scene.idleImage.isNull()) {
        p.setOpacity(scene.idleOpacity);
        p.drawImage(scene.idleRect, scene.idleImage);
        // The opacity would otherwise carry over to the marks that follow.
        p.setOpacity(1);
    }
    if (scene.videoArea && video) paintVideoPicture(p, video->frame, *scene.videoArea, video->fit, video->opacity);
    for (const auto& t : scene.texts)
        if (inHero(t.role)) marks.draw(p, textMark(t));
    for (const auto& f : scene.fills)
        marks.draw(p, fillMark(f));
    for (const auto& t : scene.texts)
        if (!inHero(t.role)) marks.draw(p, textMark(t));
    if (scene.videoOverlay) {
        p.fillRect(scene.overlayBar, scene.overlayColor);
        for (const auto& f : scene.overlayFills)
            drawSurfaceMark(p, fillMark(f));
        for (const auto& t : scene.overlayTexts)
            drawSurfaceMark(p, textMark(t));
    }
    p.restore();
}

} // namespace qv
