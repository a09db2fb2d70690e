/*
 * Stacks two children by hand: the analyser bars at the back and a row of band columns in front.
 * Fader gestures leave through onWrite with their band index, and gains come in through showGains.
 * The height is fixed at construction, while resizeEvent places both children again at each new
 * size.
 */
#include "editors/eq/EQBandArea.h"

#include <QHBoxLayout>

#include <algorithm>

#include "editors/eq/EQBands.h"

namespace qv {

EQBandArea::Layout EQBandArea::studioLayout(std::size_t bandCount) {
    return {EQBandColumn::studioStyle(), CueEQRTABars::studioStyle(bandCount), 0, 12, 16, 28, 340};
}

EQBandArea::Layout EQBandArea::tabLayout(std::size_t bandCount) {
    return {EQBandColumn::tabStyle(), CueEQRTABars::tabStyle(bandCount), 2, 0, 0, 18, 0};
}

EQBandArea::EQBandArea(const LiveSound& live, const Layout& layout, const std::vector<std::string>& freqs,
                       std::function<void(std::size_t, double)> onWrite, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    bars_ = new CueEQRTABars(live, layout.bars, this);
    row_ = new QWidget(this);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(layout.columnSpacing);
    for (std::size_t i = 0; i < layout.bars.bandCount; ++i) {
        auto* c = new EQBandColumn(QString::fromStdString(eqBandLabel(freqs, i)), layout.column, row_);
        // Each column gets its own copy of the callback and its index, so the handler stays valid
        // after the constructor returns.
        c->setWriteHandler([onWrite, i](double db) { onWrite(i, db); });
        columns_.push_back(c);
        row->addWidget(c, 1, Qt::AlignBottom);
    }
    // Keeps the faders and their texts in front of the bars.
    row_->raise();
    const int rowH = row_->sizeHint().height();
    // For the tab the bars need 72 + 18 = 90, less than the 110 of a fader alone, so the columns
    // decide the height.
    setFixedHeight(layout.height > 0 ? layout.height : std::max(rowH, bars_->height() + layout.barsLift));
    setMinimumWidth(row_->minimumSizeHint().width() + 2 * layout.rowInset);
}

void EQBandArea::showGains(const CueEffects& fx) {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        columns_[i]->setGain(eqBandGain(fx, i));
}

void EQBandArea::setAnalyserShown(bool shown) { bars_->setVisible(shown); }

void EQBandArea::resizeEvent(QResizeEvent*) {
    const int barsH = bars_->height();
    // In the studio the bars' top is at 340 - 28 - 120 = 192; at a width of 600 they run from x 16
    // for 568.
    bars_->setGeometry(layout_.barsInset, height() - layout_.barsLift - barsH,
                       std::max(width() - 2 * layout_.barsInset, 0), barsH);
    // Capped at the area's height, so the row never starts above its top edge.
    const int rowH = std::min(row_->sizeHint().height(), height());
    row_->setGeometry(layout_.rowInset, height() - rowH, std::max(width() - 2 * layout_.rowInset, 0), rowH);
}

} // namespace qv
