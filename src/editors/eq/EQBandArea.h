#pragma once
// The band area of the EQ editors: a row of band columns with the analyser's bars standing behind them,
// both bottom-aligned. The tab and the studio differ in sizes and insets only.
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "editors/eq/CueEQRTABars.h"
#include "editors/eq/EQBandColumn.h"

namespace qv {

struct CueEffects;
class LiveSound;

class EQBandArea : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        EQBandColumn::Style column;
        CueEQRTABars::Style bars;
        /// Between the columns.
        int columnSpacing = 0;
        int rowInset = 0;
        int barsInset = 0;
        /// The bars' bottom above the area's bottom.
        int barsLift = 0;
        /// 0: as tall as the columns need.
        int height = 0;
    };
    static Layout studioLayout(std::size_t bandCount);
    static Layout tabLayout(std::size_t bandCount);

    /// Columns for the first bands.count() bands, labelled from `freqs` ("—" past its end); `onWrite` hears
    /// the band index and the fader's value at every step of a gesture.
    EQBandArea(const LiveSound& live, const Layout& layout, const std::vector<std::string>& freqs,
               std::function<void(std::size_t, double)> onWrite, QWidget* parent = nullptr);

    /// The gains and readouts as the working copy holds them.
    void showGains(const CueEffects& fx);
    void setAnalyserShown(bool shown);

    EQBandColumn& column(std::size_t i) const { return *columns_.at(i); }
    std::size_t columnCount() const { return columns_.size(); }
    CueEQRTABars& bars() const { return *bars_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    Layout layout_;
    CueEQRTABars* bars_ = nullptr;
    QWidget* row_ = nullptr;
    std::vector<EQBandColumn*> columns_;
};

} // namespace qv
