/*
 * Shows which buses feed which hardware outputs as a grid of cells and passes clicks and key
 * presses to the patch store. redraw() copies the bus names, outputs and column count into rows_
 * and columns_, and the painted widgets read that copy. The cells move inside the scroll area,
 * while headings, labels and summaries stay in its margins and shift their painting by the scroll
 * offset. toggle() leaves the copy alone: the store's change signal brings the next redraw().
 * build() has to come before redraw(), which uses its widgets.
 */
#include "audio_setup/window/RoutingMatrix.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "audio_setup/PatchDerived.h"
#include "audio_setup/window/PatchButtons.h"
#include "audio_setup/window/PatchRegionKit.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

constexpr int kMatrixHeaderHeight = 34;
// Beside the cells: the outer inset, the row's padding and the label block; the summary block likewise.
constexpr int kMatrixLeftWidth =
    RoutingMatrix::kGridInset + RoutingMatrix::kRowPadding + RoutingMatrix::kLabelWidth + RoutingMatrix::kRowPadding;
constexpr int kMatrixRightWidth =
    RoutingMatrix::kRowPadding + RoutingMatrix::kSummaryWidth + RoutingMatrix::kRowPadding + RoutingMatrix::kGridInset;
// A pitch is a cell or row plus the gap after it. Drawing, headings and hit testing share these
// two values, so a change here keeps them aligned.
constexpr int kMatrixColumnPitch = RoutingMatrix::kCellWidth + RoutingMatrix::kColumnGap;
constexpr int kMatrixRowPitch = RoutingMatrix::kRowHeight + RoutingMatrix::kRowGap;
const QColor kMatrixCellInk(7, 18, 16);

// The switch has no default, so a compiler can warn when a bus joins the enum without a subtitle.
// A value outside the enum gives an empty string.
QString matrixSubtitle(AudioBusId bus) {
    switch (bus) {
    case AudioBusId::broadcast: return QStringLiteral("House / PA");
    case AudioBusId::monitor: return QStringLiteral("Operator cans");
    case AudioBusId::aux1: return QStringLiteral("Aux send 1");
    case AudioBusId::aux2: return QStringLiteral("Aux send 2");
    case AudioBusId::aux3: return QStringLiteral("Aux send 3");
    case AudioBusId::aux4: return QStringLiteral("Aux send 4");
    case AudioBusId::dsm: return QStringLiteral("Downstage feed");
    case AudioBusId::scoreboard: return QStringLiteral("Scoreboard feed");
    }
    return {};
}

// The length is passed along because a string_view need not end in a null byte.
QString matrixText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Measured in the unscrolled grid. A row equal to the row count gives the place where the next row
// would begin, which contentSize() relies on.
int matrixRowTop(int row) { return RoutingMatrix::kGridInset + row * kMatrixRowPitch; }

/// The row's rounded panel, `left` and `right` its ends in the painter's coordinates (an end beyond the
/// widget is cut off, so the three painted parts of a row join into one panel).
void paintRowPanel(QPainter& p, int row, double left, double right, int scrollY) {
    // Subtracting scrollY turns a grid position into one in a widget that stays put. The cells
    // pass 0, because the scroll area moves their whole widget.
    const QRectF r(left, matrixRowTop(row) - scrollY, right - left, RoutingMatrix::kRowHeight);
    paintRoundedPanel(p, r, toQColor(QVColor::panelElevated), withAlpha(toQColor(QVColor::border), 0.8), 8);
}

} // namespace

// ---- the painted parts ------------------------------------------------------------------------------------

/// The cells: one widget for the whole grid, painted from the matrix's last redraw.
class MatrixCells final : public QWidget {
public:
    // Starts without a parent; build() hands the widget to the scroll area, which then owns it.
    explicit MatrixCells(RoutingMatrix& matrix) : QWidget(nullptr), m_(matrix) {
        setObjectName(QStringLiteral("routingCells"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    // Takes off the gap that a pitch adds after the last column and row. Three columns are three
    // pitches less one gap, that is three cells and two gaps. The height regains an inset at the
    // bottom to match the one at the top.
    QSize contentSize() const {
        return {m_.columns_ * kMatrixColumnPitch - RoutingMatrix::kColumnGap,
                matrixRowTop(int(m_.rows_.size())) - RoutingMatrix::kRowGap + RoutingMatrix::kGridInset};
    }
    QSize sizeHint() const override { return contentSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int r = 0; r < int(m_.rows_.size()); ++r) {
            // 40 px on either side puts the 8 px corners well outside the widget, so just the
            // straight middle of the panel shows here.
            paintRowPanel(p, r, -40, width() + 40, 0);
            const auto& outs = m_.rows_[std::size_t(r)].outputs;
            for (int c = 0; c < m_.columns_; ++c)
                paintCell(p, RoutingMatrix::cellRect(r, c), RoutingMatrix::cellLabel(outs, c));
        }
        // The outline marks the cell the keys act on. It depends on focus, which is why both focus
        // handlers below ask for a repaint.
        if (hasFocus()) {
            const auto [r, c] = m_.keyCell_;
            p.setPen(QPen(toQColor(QVColor::text), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(RoutingMatrix::cellRect(r, c)).adjusted(-2, -2, 2, 2), 5, 5);
        }
    }
    // An empty label stands for an unassigned cell, which gets its panel and no letter.
    void paintCell(QPainter& p, const QRect& cell, const QString& label) {
        const bool on = !label.isEmpty();
        paintRoundedPanel(p, QRectF(cell), on ? toQColor(QVColor::accent) : toQColor(QVColor::meterWell),
                          on ? toQColor(QVColor::accent) : toQColor(QVColor::border), 4);
        if (!on) return;
        p.setFont(QVFonts::system(12, QFont::Bold));
        p.setPen(withAlpha(kMatrixCellInk, label == QStringLiteral("M") ? 1.0 : 0.85));
        p.drawText(cell, Qt::AlignCenter, label);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Nothing is toggled yet: the release has to land on the same cell, so dragging away
        // cancels the click. A press with another button clears the memory.
        pressed_ = e->button() == Qt::LeftButton ? m_.cellAt(e->position().toPoint()) : std::nullopt;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const auto hit = m_.cellAt(e->position().toPoint());
        // `hit` is tested before the comparison because two empty values are equal too: a press
        // and release in the gaps would otherwise pass and then be dereferenced.
        if (e->button() == Qt::LeftButton && hit && pressed_ == hit) {
            // cellAt() names a bus, but keyCell_ and toggle() want a row. The position in
            // kAllAudioBuses is that row, because redraw() fills rows_ in the same order.
            const int row =
                int(std::find(kAllAudioBuses.begin(), kAllAudioBuses.end(), hit->first) - kAllAudioBuses.begin());
            // Moves the keyboard cell along, so the arrow keys carry on from the cell last
            // clicked.
            m_.keyCell_ = {row, hit->second};
            m_.toggle(row, hit->second);
        }
        pressed_.reset();
    }
    // Arrow keys move the keyboard cell and stop at the edges without wrapping. Space, Return and
    // Enter toggle it and leave at once, as nothing has moved. Other keys go to the base class, so
    // a parent widget can still handle them.
    void keyPressEvent(QKeyEvent* e) override {
        auto [r, c] = m_.keyCell_;
        switch (e->key()) {
        case Qt::Key_Left: --c; break;
        case Qt::Key_Right: ++c; break;
        case Qt::Key_Up: --r; break;
        case Qt::Key_Down: ++r; break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: m_.toggle(r, c); return;
        default: QWidget::keyPressEvent(e); return;
        }
        // std::clamp needs an upper bound no lower than the lower one; the max() keeps that true
        // for a grid without rows.
        r = std::clamp(r, 0, std::max(0, int(m_.rows_.size()) - 1));
        c = std::clamp(c, 0, m_.columns_ - 1);
        m_.keyCell_ = {r, c};
        const QRect cell = RoutingMatrix::cellRect(r, c);
        // The margins are measured from the cell's centre, so a full cell size brings the cell
        // into view with half its size to spare on each side.
        m_.scrollArea()->ensureVisible(cell.center().x(), cell.center().y(), cell.width(), cell.height());
        update();
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    // One widget paints the whole grid, so a tip set on the widget couldn't differ by cell. The
    // tooltip event is caught here and its text made from the cell under the pointer.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const auto hit = m_.cellAt(help->pos());
            // Over a gap an earlier tip is taken down, so it doesn't go on naming a cell the
            // pointer has left.
            if (!hit) {
                QToolTip::hideText();
                e->ignore();
                return true;
            }
            // The bus in `hit` was read from rows_ by cellAt(), so the search finds its row and
            // the result can be dereferenced.
            const auto& row =
                *std::find_if(m_.rows_.begin(), m_.rows_.end(), [&](const auto& x) { return x.bus == hit->first; });
            // Channels count from 0 in the code and from 1 on screen: channel 0 reads "hardware
            // out 1".
            QToolTip::showText(help->globalPos(),
                               row.name + QStringLiteral(" \u2192 hardware out %1").arg(hit->second + 1), this,
                               RoutingMatrix::cellRect(0, 0));
            return true;
        }
        return QWidget::event(e);
    }

private:
    RoutingMatrix& m_;
    // The cell the left button went down on; empty after a release and after a press outside the
    // cells.
    std::optional<std::pair<AudioBusId, int>> pressed_;
};

/// The channel headings over the cells ("BUS" and "MAP" over the blocks beside them), on the meter well.
class MatrixColumnHeader final : public QWidget {
public:
    explicit MatrixColumnHeader(RoutingMatrix& matrix, QWidget* parent) : QWidget(parent), m_(matrix) {
        setObjectName(QStringLiteral("routingColumnHeader"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), toQColor(QVColor::meterWell));
        p.setPen(toQColor(QVColor::muted));
        p.setFont(QVFonts::mono(10, QFont::Bold));
        p.drawText(
            QRect(RoutingMatrix::kGridInset + RoutingMatrix::kRowPadding, 0, RoutingMatrix::kLabelWidth, height()),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("BUS"));
        // Placed from the right edge, because the summary block keeps its width while the columns
        // between take what is left.
        p.drawText(
            QRect(width() - kMatrixRightWidth + RoutingMatrix::kRowPadding, 0, RoutingMatrix::kSummaryWidth, height()),
            Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("MAP"));
        // Scrolled headings can lie partly under the side blocks. The clip, set after "BUS" and
        // "MAP" are drawn, keeps the numbers off them; max() gives an empty clip when the header
        // is narrower than both blocks.
        p.setClipRect(
            QRect(kMatrixLeftWidth, 0, std::max(0, width() - kMatrixLeftWidth - kMatrixRightWidth), height()));
        for (int c = 0; c < m_.columns_; ++c) {
            const QRect r = m_.headingRect(c);
            p.setPen(toQColor(QVColor::text));
            p.setFont(QVFonts::mono(10, QFont::Bold));
            p.drawText(r.adjusted(0, 2, 0, -r.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                       QString::number(c + 1));
            p.setPen(toQColor(QVColor::muted));
            p.setFont(QVFonts::mono(8));
            // The letter follows the column's position alone, not the routes: columns 0, 1 and 2
            // read 1 L, 2 R and 3 L. A cell's own letter comes from cellLabel() and can differ.
            p.drawText(r.adjusted(0, r.height() / 2, 0, -2), Qt::AlignHCenter | Qt::AlignTop,
                       c % 2 == 0 ? QStringLiteral("L") : QStringLiteral("R"));
        }
    }

private:
    RoutingMatrix& m_;
};

/// The bus names and subtitles on the left of each row; they scroll up and down with the cells.
class MatrixRowLabels final : public QWidget {
public:
    explicit MatrixRowLabels(RoutingMatrix& matrix, QWidget* parent) : QWidget(parent), m_(matrix) {
        setObjectName(QStringLiteral("routingRowLabels"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont nameFont = QVFonts::system(12, QFont::DemiBold), subFont = QVFonts::system(10);
        for (int r = 0; r < int(m_.rows_.size()); ++r) {
            const auto& row = m_.rows_[std::size_t(r)];
            // The left end shows its rounded corners at the inset, while the right end runs past
            // the widget to meet the part painted by the cells.
            paintRowPanel(p, r, RoutingMatrix::kGridInset, width() + 40, m_.scrollOffset().y());
            const QRect block = m_.rowLabelRect(r);
            p.setFont(nameFont);
            p.setPen(toQColor(QVColor::text));
            // The name sits at the bottom of the upper half and the subtitle at the top of the
            // lower, so the pair stays together in the middle of the row.
            const QRect top(block.left(), block.top(), block.width(), block.height() / 2);
            p.drawText(top, Qt::AlignLeft | Qt::AlignBottom,
                       QFontMetrics(nameFont).elidedText(row.name, Qt::ElideRight, block.width()));
            p.setFont(subFont);
            p.setPen(toQColor(QVColor::muted));
            // QRect::bottom() is the last pixel line inside the rectangle, so adding 2 leaves one
            // free line between the halves.
            p.drawText(QRect(block.left(), top.bottom() + 2, block.width(), block.height() / 2),
                       Qt::AlignLeft | Qt::AlignTop,
                       QFontMetrics(subFont).elidedText(matrixSubtitle(row.bus), Qt::ElideRight, block.width()));
        }
    }

private:
    RoutingMatrix& m_;
};

/// The route summaries on the right of each row ("Out 1+2", or "—" in the muted colour).
class MatrixRowSummaries final : public QWidget {
public:
    explicit MatrixRowSummaries(RoutingMatrix& matrix, QWidget* parent) : QWidget(parent), m_(matrix) {
        setObjectName(QStringLiteral("routingRowSummaries"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = QVFonts::mono(11);
        p.setFont(font);
        const int scrollY = m_.scrollOffset().y();
        for (int r = 0; r < int(m_.rows_.size()); ++r) {
            const auto& row = m_.rows_[std::size_t(r)];
            paintRowPanel(p, r, -40, width() - RoutingMatrix::kGridInset, scrollY);
            // The widget begins at the viewport's right edge, so x is local and takes no
            // horizontal offset; just the vertical scroll moves the block.
            const QRect block(RoutingMatrix::kRowPadding, matrixRowTop(r) - scrollY, RoutingMatrix::kSummaryWidth,
                              RoutingMatrix::kRowHeight);
            p.setPen(row.outputs.empty() ? toQColor(QVColor::muted) : toQColor(QVColor::nowPlaying));
            // Cut on the left when too long, so the last channels of the list stay readable.
            p.drawText(
                block, Qt::AlignRight | Qt::AlignVCenter,
                QFontMetrics(font).elidedText(RoutingMatrix::rowSummary(row.outputs), Qt::ElideLeft, block.width()));
        }
    }

private:
    RoutingMatrix& m_;
};

/// The scroll area of the cells, with room around its viewport for the headings and the row blocks, which
/// it keeps in place and repaints as it scrolls.
class RoutingMatrix::Scroll final : public QScrollArea {
public:
    explicit Scroll(RoutingMatrix& matrix) {
        setObjectName(QStringLiteral("routingScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setViewportMargins(kMatrixLeftWidth, kMatrixHeaderHeight, kMatrixRightWidth, 0);
        viewport()->setAutoFillBackground(false);
        // The three are children of the scroll area and not of its viewport, so they don't move
        // with the cells.
        header = new MatrixColumnHeader(matrix, this);
        labels = new MatrixRowLabels(matrix, this);
        summaries = new MatrixRowSummaries(matrix, this);
        // Headings depend on the horizontal position and the row blocks on the vertical one, so
        // each bar repaints just what it shifts.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, header, qOverload<>(&QWidget::update));
        for (QWidget* w : {static_cast<QWidget*>(labels), static_cast<QWidget*>(summaries)})
            connect(verticalScrollBar(), &QScrollBar::valueChanged, w, qOverload<>(&QWidget::update));
    }
    QWidget* header;
    QWidget* labels;
    QWidget* summaries;

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The base class goes first: it can show or hide scroll bars, which changes the viewport
        // geometry read next.
        QScrollArea::resizeEvent(e);
        const QRect vp = viewport()->geometry();
        // Up to the vertical scroll bar, which runs the whole height.
        header->setGeometry(0, 0, vp.right() + 1 + kMatrixRightWidth, kMatrixHeaderHeight);
        labels->setGeometry(0, vp.top(), kMatrixLeftWidth, vp.height());
        // QRect::right() is the last pixel column inside the viewport, so one more is where the
        // summaries begin.
        summaries->setGeometry(vp.right() + 1, vp.top(), kMatrixRightWidth, vp.height());
    }
};

// ---- the matrix -------------------------------------------------------------------------------------------

RoutingMatrix::RoutingMatrix(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("routingMatrix"));
    later_ = new patch::RedrawLater(this, ctx_, [this] { redraw(); });
    build();
    redraw();
}

// The place in `outputs` decides, not the channel number: {3} gives M at 3, while {4, 1} gives L
// at 4 and R at 1. Entries after the first all read R. A channel that isn't listed gives an empty
// string, which paintCell() takes as unassigned.
QString RoutingMatrix::cellLabel(const std::vector<std::int64_t>& outputs, std::int64_t channel) {
    const auto first = std::find(outputs.begin(), outputs.end(), channel);
    if (first == outputs.end()) return {};
    if (outputs.size() == 1) return QStringLiteral("M");
    return first == outputs.begin() ? QStringLiteral("L") : QStringLiteral("R");
}

// Goes through a temporary BusChannelMap, so the wording of the channel list stays with
// channelsLabel(). An empty list never gets there and reads as a dash.
QString RoutingMatrix::rowSummary(const std::vector<std::int64_t>& outputs) {
    if (outputs.empty()) return QStringLiteral("\u2014");
    BusChannelMap map;
    map.outputChannels = outputs;
    return QStringLiteral("Out ") + matrixText(map.channelsLabel());
}

void RoutingMatrix::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 12, 16, 10);
    head->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(patch::captionLabel(QStringLiteral("CUE BUS  \u2192  HARDWARE OUT"), 1, this));
    QLabel* help = patch::textLabel(
        QStringLiteral("Each row is a logical bus (where cues can send). Columns are physical outs on the selected "
                       "interface. Click a cell to assign L; click a second for R (stereo)."),
        11, true, this);
    help->setWordWrap(true);
    words->addWidget(help);
    head->addLayout(words, 1);
    spread_ = patch::secondaryBtn(
        QStringLiteral("Auto-spread pairs"), [this] { ctx_.patch.autoSpreadPatch(); }, this);
    monToHouse_ = patch::secondaryBtn(
        QStringLiteral("Copy Mon \u2192 House"), [this] { copyMap(AudioBusId::monitor, AudioBusId::broadcast); }, this);
    houseToMon_ = patch::secondaryBtn(
        QStringLiteral("Copy House \u2192 Mon"), [this] { copyMap(AudioBusId::broadcast, AudioBusId::monitor); }, this);
    for (QPushButton* b : {spread_, monToHouse_, houseToMon_})
        head->addWidget(b, 0, Qt::AlignVCenter);
    outer->addLayout(head);

    scroll_ = new Scroll(*this);
    cells_ = new MatrixCells(*this);
    scroll_->setWidget(cells_);
    // The area would fill the cells with the window colour; the matrix's panel shows between the rows.
    cells_->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("routingFooter"));
    // The footer fills itself with its palette's Window colour, so the colour is set on a copy of
    // the palette and handed back to this widget alone.
    footer->setAutoFillBackground(true);
    QPalette ground = footer->palette();
    ground.setColor(QPalette::Window, withAlpha(toQColor(QVColor::panel), 0.8));
    footer->setPalette(ground);
    auto* legend = new QHBoxLayout(footer);
    legend->setContentsMargins(16, 8, 16, 8);
    legend->setSpacing(6);
    const auto swatch = [&](QWidget* dot, const QString& text) {
        legend->addWidget(dot);
        legend->addWidget(patch::textLabel(text, 11, true, footer));
        legend->addSpacing(10);
    };
    swatch(patch::legendDot(toQColor(QVColor::accent), 14, std::nullopt, footer), QStringLiteral("Assigned"));
    swatch(patch::legendDot(toQColor(QVColor::meterWell), 14, toQColor(QVColor::border), footer),
           QStringLiteral("Empty"));
    legend->addWidget(patch::textLabel(QStringLiteral("M = mono (single out)"), 11, true, footer));
    legend->addStretch(1);
    allChannels_ = new QCheckBox(QStringLiteral("Show all device channels"), footer);
    allChannels_->setObjectName(QStringLiteral("showAllDeviceChannels"));
    allChannels_->setFont(QVFonts::system(12));
    legend->addWidget(allChannels_);
    // clicked reports the user's action and not setChecked(), so redraw() can set the box without
    // writing to the store.
    connect(allChannels_, &QCheckBox::clicked, this, [this](bool on) { ctx_.patch.setListAllDeviceChannels(on); });
    outer->addWidget(footer);
}

// Takes a new copy of everything the painted parts read. The rows keep the order of
// kAllAudioBuses, on which the mouse handler relies when it turns a bus back into a row.
void RoutingMatrix::redraw() {
    const ShowOptions& options = ctx_.document.showOptions();
    std::vector<Row> rows;
    for (AudioBusId bus : kAllAudioBuses)
        rows.push_back({bus, matrixText(options.bus(bus).name), options.io.mapFor(bus).outputChannels});
    rows_ = std::move(rows);
    columns_ =
        patch::matrixChannelCount(ctx_.live.detailedOutputDevices(), options.io, ctx_.live.primaryOutputChannelCount());
    // A device with fewer channels can leave the keyboard cell past the last column: column 7 of a
    // grid cut to 4 columns becomes 3. std::clamp needs at least one row and one column here.
    keyCell_ = {std::clamp(keyCell_.first, 0, int(rows_.size()) - 1), std::clamp(keyCell_.second, 0, columns_ - 1)};
    {
        const QSignalBlocker quiet(allChannels_);
        allChannels_->setChecked(options.io.useAllDeviceChannels);
    }
    auto* cells = static_cast<MatrixCells*>(cells_);
    // A resizable scroll area stretches its widget to the viewport but not below its minimum size.
    // The minimum is therefore what makes the scroll bars appear once the grid outgrows the view.
    cells->setMinimumSize(cells->contentSize());
    cells->updateGeometry();
    cells->update();
    // These are separate widgets that read the same rows_ and columns_, so repainting the cells
    // wouldn't refresh them.
    for (QWidget* w : {scroll_->header, scroll_->labels, scroll_->summaries})
        w->update();
}

// Mouse and keyboard both end here. A position outside the grid is dropped, the row is turned into
// its bus and the channel goes on counted from 0.
void RoutingMatrix::toggle(int row, int channel) {
    if (row < 0 || row >= int(rows_.size()) || channel < 0 || channel >= columns_) return;
    ctx_.patch.togglePatchCell(rows_[std::size_t(row)].bus, channel);
}

// Serves both copy buttons, with the buses swapped. The message uses title(), while the rows show
// the names held in the show options.
void RoutingMatrix::copyMap(AudioBusId from, AudioBusId to) {
    ctx_.patch.copyBusMap(from, to);
    ctx_.shell.setStatusMessage("Copied " + std::string(title(from)) + " \u2192 " + std::string(title(to)));
}

int RoutingMatrix::columnCount() const { return columns_; }
QWidget* RoutingMatrix::cells() const { return cells_; }
QWidget* RoutingMatrix::columnHeader() const { return scroll_->header; }
QWidget* RoutingMatrix::rowLabels() const { return scroll_->labels; }
QWidget* RoutingMatrix::rowSummaries() const { return scroll_->summaries; }
QScrollArea* RoutingMatrix::scrollArea() const { return scroll_; }
std::pair<int, int> RoutingMatrix::keyboardCell() const { return keyCell_; }

// How far the grid is moved left and up; subtracting it from a grid position gives the place in
// the viewport.
QPoint RoutingMatrix::scrollOffset() const {
    return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

// In the coordinates of the cells widget, before scrolling, with the cell centred in the height of
// its row. Painting, hit testing and keyboard scrolling all use this rectangle.
QRect RoutingMatrix::cellRect(int row, int channel) {
    return {channel * kMatrixColumnPitch, matrixRowTop(row) + (kRowHeight - kCellHeight) / 2, kCellWidth, kCellHeight};
}

// Dividing by the pitches gives a candidate cell, and the contains() test then refuses points in
// the gaps or in the row's space above and below the cell. Points left of the grid or above the
// first row leave early: integer division rounds toward zero and would take x = -5 for column 0.
std::optional<std::pair<AudioBusId, int>> RoutingMatrix::cellAt(QPoint point) const {
    if (point.x() < 0 || point.y() < kGridInset) return std::nullopt;
    const int c = point.x() / kMatrixColumnPitch;
    const int r = (point.y() - kGridInset) / kMatrixRowPitch;
    if (c >= columns_ || r >= int(rows_.size())) return std::nullopt;
    if (!cellRect(r, c).contains(point)) return std::nullopt;
    return std::pair{rows_[std::size_t(r)].bus, c};
}

// In the header's coordinates: the viewport begins at kMatrixLeftWidth, so adding that and taking
// off the scroll offset puts the heading right over its column.
QRect RoutingMatrix::headingRect(int channel) const {
    return {kMatrixLeftWidth + channel * kMatrixColumnPitch - scrollOffset().x(), 0, kCellWidth, kMatrixHeaderHeight};
}

// The labels widget starts level with the viewport, so the header's height doesn't enter here.
QRect RoutingMatrix::rowLabelRect(int row) const {
    return {kGridInset + kRowPadding, matrixRowTop(row) - scrollOffset().y(), kLabelWidth, kRowHeight};
}

QSize RoutingMatrix::sizeHint() const { return {720, 560}; }

// This ground shows between the row panels, because neither the viewport nor the cells fill their
// own background.
void RoutingMatrix::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(QVColor::panel));
}

} // namespace qv
