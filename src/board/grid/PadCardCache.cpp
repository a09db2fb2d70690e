/*
 * Looks up a finished card by size, pixel ratio and face, and paints and stores one only on a
 * miss.
 */
#include "board/grid/PadCardCache.h"

#include <functional>
#include <string>

namespace qv {

namespace {

// Folds a value into the seed, so the order of the calls matters and must stay the same for all
// keys.
void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Counts four bytes per device pixel: a 200 by 100 card weighs 80000.
std::int64_t bytesOf(const QPixmap& card) { return std::int64_t(card.width()) * card.height() * 4; }

} // namespace

PadCardCache& PadCardCache::shared() {
    static PadCardCache cache;
    return cache;
}

std::size_t PadCardCache::KeyHash::operator()(const Key& key) const {
    // Equal faces give equal hashes; the parts most likely to differ between two cards are enough.
    const PadCardFace& face = key.face;
    // Face fields left out here still count in the key's equality, so a collision costs time but
    // never returns the wrong card.
    std::size_t h = std::hash<std::string>{}(face.title);
    mix(h, std::hash<std::string>{}(face.subtitle));
    mix(h, std::hash<std::string>{}(face.badge));
    mix(h, std::hash<double>{}(key.size.width()));
    mix(h, std::hash<double>{}(key.size.height()));
    mix(h, std::hash<double>{}(key.dpr));
    mix(h, std::hash<double>{}(face.length));
    mix(h, face.background.rgba());
    mix(h, face.stroke.rgba());
    // Packs two flags into separate bits: playing alone gives 1, the file mark alone 2, both 3.
    mix(h, std::size_t(face.playing) | std::size_t(face.fileMark) << 1);
    return h;
}

QPixmap PadCardCache::card(QSizeF size, double dpr, const PadCardFace& face) {
    const Key key{size, dpr, face};
    if (const QPixmap* kept = cards_.find(key)) return *kept;
    QPixmap card = PadTilePainter::renderCard(size, dpr, face);
    ++renders_;
    cards_.keep(key, card, bytesOf(card));
    return card;
}

} // namespace qv
