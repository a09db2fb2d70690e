#include "stage/dsm/DsmScenePainter.h"

#include <QPainter>
#include <QPainterPath>

#include "shell/theme/KeptText.h"
#include "stage/dsm/DsmScene.h"
#include "stage/glyphs/CachedLineText.h"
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

void drawText(QPainter& p, const DsmTextBlock& t) {
    // One line (the clock above all, redrawn every tick) from glyph pictures where its glyphs are large.
    if (!t.wraps && t.lines <= 1) return drawCachedLine(p, t.box, t.font, t.color, t.text);
    const int flags = t.wraps       ? int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap)
                      : t.lines > 1 ? int(Qt::AlignCenter | Qt::TextDontClip)
                                    : int(Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine);
    drawKeptText(p, t.box, flags, t.font, t.color, t.text);
}

void drawFill(QPainter& p, const DsmFill& f) {
    p.setPen(Qt::NoPen);
    p.setBrush(f.color);
    if (f.shape == DsmFill::Shape::circle)
        p.drawEllipse(f.rect);
    else
        p.drawRoundedRect(f.rect, f.rect.height() / 2, f.rect.height() / 2);
}

} // namespace

void paintDsmScene(QPainter& p, const DsmScene& scene, const QRectF& target, const DsmVideoPicture* video) {
    p.save();
    p.fillRect(target, Qt::black);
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
        if (inHero(t.role)) drawText(p, t);
    for (const auto& f : scene.fills)
        drawFill(p, f);
    for (const auto& t : scene.texts)
        if (!inHero(t.role)) drawText(p, t);
    if (scene.videoOverlay) {
        p.fillRect(scene.overlayBar, scene.overlayColor);
        for (const auto& f : scene.overlayFills)
            drawFill(p, f);
        for (const auto& t : scene.overlayTexts)
            drawText(p, t);
    }
    p.restore();
}

} // namespace qv
