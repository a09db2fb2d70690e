#include "board/grid/PadCardCache.h"

#include <functional>
#include <string>

namespace qv {

namespace {

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

std::int64_t bytesOf(const QPixmap& card) { return std::int64_t(card.width()) * card.height() * 4; }

} // namespace

PadCardCache& PadCardCache::shared() {
    static PadCardCache cache;
    return cache;
}

std::size_t PadCardCache::hashOf(QSizeF size, double dpr, const PadCardFace& face) {
    // Equal faces give equal hashes; the parts most likely to differ between two cards are enough.
    std::size_t h = std::hash<std::string>{}(face.title);
    mix(h, std::hash<std::string>{}(face.subtitle));
    mix(h, std::hash<std::string>{}(face.badge));
    mix(h, std::hash<double>{}(size.width()));
    mix(h, std::hash<double>{}(size.height()));
    mix(h, std::hash<double>{}(dpr));
    mix(h, std::hash<double>{}(face.length));
    mix(h, face.background.rgba());
    mix(h, face.stroke.rgba());
    mix(h, std::size_t(face.playing) | std::size_t(face.fileMark) << 1);
    return h;
}

QPixmap PadCardCache::card(QSizeF size, double dpr, const PadCardFace& face) {
    const std::size_t hash = hashOf(size, dpr, face);
    const auto [from, to] = byHash_.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const Entry& e = *it->second;
        if (e.size == size && e.dpr == dpr && e.face == face) {
            entries_.splice(entries_.begin(), entries_, it->second);
            return e.card;
        }
    }
    QPixmap card = PadTilePainter::renderCard(size, dpr, face);
    ++renders_;
    entries_.push_front(Entry{face, size, dpr, hash, card});
    byHash_.emplace(hash, entries_.begin());
    bytes_ += bytesOf(card);
    // The card just painted stays whatever its size: the grid draws it now.
    while (bytes_ > budget_ && entries_.size() > 1) {
        const auto last = std::prev(entries_.end());
        const auto [a, b] = byHash_.equal_range(last->hash);
        for (auto it = a; it != b; ++it)
            if (it->second == last) {
                byHash_.erase(it);
                break;
            }
        bytes_ -= bytesOf(last->card);
        entries_.erase(last);
    }
    return card;
}

} // namespace qv
