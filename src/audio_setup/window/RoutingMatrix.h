#pragma once
// The Audio Patch window's routing matrix: one row per output bus (in bus order), one column per output
// channel of the house device. The cells are one painted widget in a scroll area; the bus labels on the
// left, the route summaries on the right and the channel headings above are painted beside it and follow
// its scrolling. A click, or Space/Return on the keyboard cell, toggles the cell through the store; the
// header's buttons spread pairs and copy the house and monitor maps. No state of its own: every redraw
// reads the show options and the device list. The region paints its own ground (the panel colour).
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "shell/top/PatchViewContext.h"
#include "model/AudioBusId.h"

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace qv {

namespace patch {
class RedrawLater;
}

class RoutingMatrix final : public QWidget {
    Q_OBJECT
public:
    RoutingMatrix(PatchViewContext ctx, QWidget* parent = nullptr);

    // Geometry of the grid, in pixels.
    static constexpr int kCellWidth = 32;
    static constexpr int kCellHeight = 30;
    static constexpr int kColumnGap = 4;
    static constexpr int kRowHeight = 44;
    static constexpr int kRowGap = 6;
    static constexpr int kGridInset = 8;
    static constexpr int kLabelWidth = 120;
    static constexpr int kSummaryWidth = 64;
    static constexpr int kRowPadding = 10;

    /// What a cell of channel `channel` shows for a bus on `outputs`: "" (not assigned), "M" (the only
    /// channel), "L" (the first entry names it) or "R" (any later entry).
    static QString cellLabel(const std::vector<std::int64_t>& outputs, std::int64_t channel);

    /// The bus row's summary: "Out 1+2", or "—" when the bus has no outputs.
    static QString rowSummary(const std::vector<std::int64_t>& outputs);

    /// Copies one bus's map (device and channels) onto another, with the status "Copied Monitor → Broadcast".
    void copyMap(AudioBusId from, AudioBusId to);

    int columnCount() const;
    QWidget* cells() const;
    QWidget* columnHeader() const;
    QWidget* rowLabels() const;
    QWidget* rowSummaries() const;
    QScrollArea* scrollArea() const;
    QPushButton* spreadButton() const { return spread_; }
    QPushButton* copyMonitorToHouseButton() const { return monToHouse_; }
    QPushButton* copyHouseToMonitorButton() const { return houseToMon_; }
    QCheckBox* allChannelsToggle() const { return allChannels_; }

    /// A cell's rectangle in the cells widget.
    static QRect cellRect(int row, int channel);
    /// The bus and channel of the cell under `point` (cells widget coordinates); nothing between cells.
    std::optional<std::pair<AudioBusId, int>> cellAt(QPoint point) const;
    /// Where channel `channel`'s heading stands in the column header, as scrolled now.
    QRect headingRect(int channel) const;
    /// Where row `row`'s bus label stands in the row labels, as scrolled now.
    QRect rowLabelRect(int row) const;
    /// The keyboard's cell.
    std::pair<int, int> keyboardCell() const;
    /// How far the cells are scrolled.
    QPoint scrollOffset() const;

    QSize sizeHint() const override;

    /// One bus row as the last redraw read it.
    struct Row {
        AudioBusId bus = AudioBusId::broadcast;
        QString name;
        std::vector<std::int64_t> outputs;
    };

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class MatrixCells;
    friend class MatrixColumnHeader;
    friend class MatrixRowLabels;
    friend class MatrixRowSummaries;
    class Scroll;

    void build();
    void redraw();
    void toggle(int row, int channel);

    PatchViewContext ctx_;
    patch::RedrawLater* later_ = nullptr;
    Scroll* scroll_ = nullptr;
    QWidget* cells_ = nullptr;
    QPushButton* spread_ = nullptr;
    QPushButton* monToHouse_ = nullptr;
    QPushButton* houseToMon_ = nullptr;
    QCheckBox* allChannels_ = nullptr;
    // What the last redraw read, for the painted parts.
    std::vector<Row> rows_;
    int columns_ = 2;
    std::pair<int, int> keyCell_{0, 0};
};

} // namespace qv
