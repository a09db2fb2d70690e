#include "stage/dsm/DsmScenePainter.h"

#include <QPainter>
#include <QPainterPath>

#include "stage/dsm/DsmScene.h"
#include "stage/glyphs/KeptPieces.h"
#include "stage/video/VideoPicture.h"

namespace qv {

namespace {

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

SurfacePiece textPiece(const DsmTextBlock& t) {
    // One line (the clock above all, redrawn every tick) from glyph pictures where its glyphs are large.
    if (!t.wraps && t.lines <= 1) return {SurfacePiece::Kind::line, t.box, t.color, t.text, t.font};
    const int flags = t.wraps ? int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap)
                              : int(Qt::AlignCenter | Qt::TextDontClip);
    return {SurfacePiece::Kind::text, t.box, t.color, t.text, t.font, flags};
}

SurfacePiece fillPiece(const DsmFill& f) {
    return {f.shape == DsmFill::Shape::circle ? SurfacePiece::Kind::circle : SurfacePiece::Kind::capsule, f.rect,
            f.color};
}

} // namespace

void paintDsmScene(QPainter& p, const DsmScene& scene, const QRectF& target, const DsmVideoPicture* video,
                   KeptPieces* kept) {
    p.save();
    // Over the idle picture or a video the ground is not black alone: every piece is drawn.
    KeptPieces fresh;
    const bool overBlack = kept && scene.idleImage.isNull() && !(scene.videoArea && video) && !scene.videoOverlay;
    KeptPieces& pieces = overBlack ? *kept : fresh;
    pieces.begin(p, target, QBrush(Qt::black), p.deviceTransform().mapRect(target).toAlignedRect());
    if (scene.blackout || scene.size.isEmpty()) {
        p.restore();
        return;
    }
    p.setClipRect(target);
    p.translate(target.topLeft());
    p.scale(target.width() / scene.size.width(), target.height() / scene.size.height());
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (!scene.idleImage.isNull()) {
        p.setOpacity(scene.idleOpacity);
        p.drawImage(scene.idleRect, scene.idleImage);
        p.setOpacity(1);
    }
    if (scene.videoArea && video) paintVideoPicture(p, video->frame, *scene.videoArea, video->fit, video->opacity);
    for (const auto& t : scene.texts)
        if (inHero(t.role)) pieces.draw(p, textPiece(t));
    for (const auto& f : scene.fills)
        pieces.draw(p, fillPiece(f));
    for (const auto& t : scene.texts)
        if (!inHero(t.role)) pieces.draw(p, textPiece(t));
    if (scene.videoOverlay) {
        p.fillRect(scene.overlayBar, scene.overlayColor);
        for (const auto& f : scene.overlayFills)
            drawSurfacePiece(p, fillPiece(f));
        for (const auto& t : scene.overlayTexts)
            drawSurfacePiece(p, textPiece(t));
    }
    p.restore();
}

} // namespace qv
