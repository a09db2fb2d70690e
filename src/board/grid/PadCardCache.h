#pragma once
// The pad cards painted lately, by what each shows, its size and its pixel ratio, for the grids of every
// page: a page shown again, a pad whose edit is undone and the blank slots of a page take the card painted
// before instead of painting it again. The least lately used give way once the cards pass a budget.
//
// Threads: main thread (pixmaps).
#include <QPixmap>
#include <QSizeF>

#include <cstddef>
#include <cstdint>

#include "board/grid/PadTilePainter.h"
#include "shell/theme/KeptStore.h"

namespace qv {

class PadCardCache {
public:
    /// The pixels the kept cards may hold: a few pages of large tiles on a high-density screen.
    static constexpr std::int64_t kBudgetBytes = std::int64_t(64) << 20;

    explicit PadCardCache(std::int64_t budgetBytes = kBudgetBytes) : cards_(budgetBytes) {}

    /// The one the board's grids share.
    static PadCardCache& shared();

    /// The card of `face` at `size` (the tile's laid-out size) and `dpr`: the one kept, or painted now.
    QPixmap card(QSizeF size, double dpr, const PadCardFace& face);

    /// Cards painted since the cache was made (not those found kept).
    int renders() const { return renders_; }
    std::size_t size() const { return cards_.size(); }
    std::int64_t bytes() const { return cards_.bytes(); }

private:
    struct Key {
        QSizeF size;
        double dpr = 1;
        PadCardFace face;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    int renders_ = 0;
    KeptStore<Key, QPixmap, KeyHash> cards_;
};

} // namespace qv
