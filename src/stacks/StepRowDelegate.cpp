/*
 * Turns one StepRow of the model into pixels, working back to front: glow, fill and outline, drop
 * bar, then the texts and icons of the cells. The row's states pick the colours through rowFill,
 * rowStroke and strokeWidth, and blendedLook mixes those results by the flash and sound shares
 * that the motion object reports. sizeHint, rowRect, numberCell and paint depend on the same
 * paddings, so a change to one of these numbers has to be carried through all four. The drag look
 * and the motion are read afresh at each paint and not written here.
 */
#include "stacks/StepRowDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "stacks/StepColumns.h"
#include "stacks/StepText.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

// Space above and below a row's content. sizeHint adds it twice and both stepCells calls take it
// off again, so the content keeps its height.
constexpr double kRowPadV = 9;

/// A small filled badge ("GO", "MOVE") at `x`, centred on `midY`; returns its width.
double badge(QPainter& p, double x, double midY, const QString& text, const QColor& fill, double radius) {
    // The box is the text's advance plus 4 points on each side, and the font height plus 1 point
    // above and below.
    const QFont f = QVFonts::system(8, QFont::Black);
    const QFontMetricsF fm(f);
    const QRectF r(x, midY - (fm.height() + 2) / 2, fm.horizontalAdvance(text) + 8, fm.height() + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    return r.width();
}

} // namespace

// The references and pointers are kept as they are, so their objects must outlive the delegate.
// drag and motion may be null, which paint checks; model is used unchecked and must not be.
StepRowDelegate::StepRowDelegate(const CueStacks& stacks, const ViewPrefs& view, StepListModel* model,
                                 const StepDragLook* drag, const StepRowMotion* motion, QObject* parent)
    : QStyledItemDelegate(parent), stacks_(stacks), view_(view), model_(model), drag_(drag), motion_(motion) {}

QSize StepRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The content is at least 16 points high, the size of the speaker icon. With a font height of
    // 16 the item takes 16 + 18 + 6 = 40 points.
    const QFontMetricsF fm(QVFonts::system(view_.stacksListFontSize(), QFont::DemiBold));
    // Row padding, the list's 2-point padding above and below, and 2 points between rows.
    return {200, int(std::ceil(std::max(fm.height(), 16.0) + 2 * kRowPadV + 6))};
}

// Takes off the 6 points that sizeHint added, 2 above and 4 below: a 40-point item gives a
// 34-point row, which leaves 16 points for content after the vertical padding.
QRectF StepRowDelegate::rowRect(const QRect& item) { return QRectF(item).adjusted(kListInset, 2, -kListInset, -4); }

// Uses the same insets as paint, so the cell matches the painted number of a row at rest. Drag
// offset and scaling are not included.
QRectF StepRowDelegate::numberCell(const QRect& item) const {
    const QRectF row = rowRect(item);
    return stepCells(row.adjusted(kRowInset, kRowPadV, -kRowInset, -kRowPadV), view_.stackListColumns()).number;
}

// The first state that holds wins, so the order of the tests is the precedence. A row both
// sounding and selected shows only the sounding fill.
QColor StepRowDelegate::rowFill(const StepRow& r) {
    if (r.moveSource) return withAlpha(QVChrome::accent, 0.22);
    if (r.hoverTarget) return withAlpha(QVChrome::accent, 0.18);
    if (r.flashed) return withAlpha(QVChrome::warn, 0.22);
    if (r.audible) return withAlpha(QVChrome::play, 0.12);
    if (r.selected) return withAlpha(QVChrome::accent, 0.16);
    if (r.playhead) return withAlpha(QVChrome::play, 0.10);
    return withAlpha(QVChrome::panel, 0.55);
}

// Differs from rowFill in two ways: the drop target comes before the move source, and selection
// has no outline of its own, so a row that is only selected keeps the plain border colour.
QColor StepRowDelegate::rowStroke(const StepRow& r) {
    if (r.hoverTarget) return QVChrome::accent;
    if (r.moveSource) return withAlpha(QVChrome::accent, 0.9);
    if (r.flashed) return withAlpha(QVChrome::warn, 0.9);
    if (r.audible) return withAlpha(QVChrome::play, 0.65);
    if (r.playhead) return withAlpha(QVChrome::play, 0.55);
    return withAlpha(QVChrome::border, 0.4);
}

double StepRowDelegate::strokeWidth(const StepRow& r) { return r.moveSource || r.hoverTarget || r.flashed ? 2 : 1; }

StepRowDelegate::RowLook StepRowDelegate::blendedLook(const StepRow& row, double flash, double audible) {
    const auto at = [&](bool f, bool a) {
        StepRow r = row;
        r.flashed = f;
        r.audible = a;
        return RowLook{rowFill(r), rowStroke(r), strokeWidth(r)};
    };
    const auto mix = [](const RowLook& x, const RowLook& y, double t) {
        return RowLook{mixColors(x.fill, y.fill, t), mixColors(x.stroke, y.stroke, t),
                       x.strokeWidth + (y.strokeWidth - x.strokeWidth) * t};
    };
    return mix(mix(at(false, false), at(false, true), audible), mix(at(true, false), at(true, true), audible), flash);
}

void StepRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const StepRow* row = model_->rowAt(index.row());
    // This exit comes before save; any exit added further down would need its own restore.
    if (!row) return;
    const StackStep& s = row->step;
    const double fs = view_.stacksListFontSize();
    const auto& cols = view_.stackListColumns();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Flash, sound and lift as drawn now: they ease between their looks rather than switching.
    const auto drawn = [&](StepRowMotion::Channel c, bool flag) {
        // Without a motion object the flag itself gives the end value, 0 or 1.
        return motion_ ? motion_->shown(*row, c) : flag ? 1.0 : 0.0;
    };
    const double flash = drawn(StepRowMotion::flash, row->flashed);
    const double audible = drawn(StepRowMotion::audible, row->audible);
    const double lift = drawn(StepRowMotion::lift, row->moveSource);
    const double dim = motion_ ? motion_->dim() : stacks_.stackMoveSourceId() ? 1.0 : 0.0;
    // Opacity runs from 1 at dim 0 to 0.42 at dim 1, with 0.71 halfway. The move source and the
    // drop target stay fully opaque.
    if (!row->moveSource && !row->hoverTarget) p->setOpacity(1 - (1 - 0.42) * dim);

    QRectF r = rowRect(option.rect);
    // Only a row being dragged is offset; a move source without a drag stays in its place. The
    // shift precedes the scaling, so the row grows about its carried centre.
    if (row->moveSource && drag_ && drag_->draggingId == row->key) r.translate(drag_->translation);
    // A full lift gives 1.02 and a full flash 1.015. The factor (1 - lift) fades out the flash
    // part as the lift grows, so a row with both ends at 1.02 and not at 1.035.
    const double scale = 1 + 0.02 * lift + 0.015 * flash * (1 - lift);
    if (scale != 1.0) {
        // Moving the origin to the row's centre and back makes it grow evenly on all sides.
        p->translate(r.center());
        p->scale(scale, scale);
        p->translate(-r.center());
    }
    if (row->moveSource) {
        // A soft accent glow under the row being moved.
        for (int i = 4; i >= 1; --i) {
            // The four shapes reach 8, 6, 4 and 2 points beyond the row. They overlap, so the
            // faint tint builds up towards the row's edge.
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(QVChrome::accent, 0.4 / 6));
            p->drawRoundedRect(r.adjusted(-i * 2, -i * 2, i * 2, i * 2), 8 + i * 2, 8 + i * 2);
        }
    }
    const RowLook look = blendedLook(*row, flash, audible);
    const double sw = look.strokeWidth;
    if (row->moveSource && drag_ && drag_->draggingId == row->key) {
        // A row carried over others hides them.
        p->setPen(Qt::NoPen);
        p->setBrush(QVChrome::panel);
        p->drawRoundedRect(r, 8, 8);
    }
    p->setPen(QPen(look.stroke, sw));
    p->setBrush(look.fill);
    // A pen is centred on its path, so the path is inset by half the pen width to keep the outline
    // inside the row.
    p->drawRoundedRect(r.adjusted(sw / 2, sw / 2, -sw / 2, -sw / 2), 8, 8);
    if (row->hoverTarget) {
        // The bar is 2 points high, so at the bottom it starts 2 points above the edge and stays
        // within the row.
        const double y = row->insertAfter ? r.bottom() - 2 : r.top();
        p->setPen(Qt::NoPen);
        p->setBrush(QVChrome::accent);
        p->drawRect(QRectF(r.left() + 6, y, r.width() - 12, 2));
    }

    const StepCells c = stepCells(r.adjusted(kRowInset, kRowPadV, -kRowInset, -kRowPadV), cols);
    // Playhead marker.
    const QColor markColor = row->flashed    ? QVChrome::warn
                             : row->playhead ? QVChrome::play
                                             : withAlpha(QVChrome::muted, 0.35);
    if (row->playhead)
        ShellIcons::paint(*p, c.marker, "arrowtriangle.right.fill", markColor, 10);
    else
        ShellIcons::paint(*p, c.marker, "circle", markColor, 6);
    // Cue number (the editor covers it while open).
    if (!c.number.isEmpty() && !row->editingNumber) {
        const bool blank = !s.cueNumber || s.cueNumber->empty();
        p->setFont(QVFonts::mono(fs * 0.88, QFont::Bold));
        p->setPen(blank ? withAlpha(QVChrome::muted, 0.35) : QVChrome::muted);
        p->drawText(c.number, Qt::AlignLeft | Qt::AlignVCenter, blank ? " " : QString::fromStdString(*s.cueNumber));
    }
    // Name group.
    double x = c.name.left();
    const double midY = c.name.center().y();
    if (cols.flags && s.flagged) {
        ShellIcons::paint(*p, QRectF(x, midY - 6, 12, 12), "flag.fill", QVChrome::warn, 9);
        x += 12 + 6;
    }
    // Has to mirror the drawing steps below: each icon takes 12 points plus a gap of 6, and the
    // badges get fixed allowances. A fired row with a notes icon reserves 30 + 18 = 48 points.
    double tail = 0; // room the badges and icons after the title need
    if (row->moveSource) tail += 40;
    if (cols.notesIcon && !s.notes.empty()) tail += 18;
    if (s.fadeStopOthers) tail += 18;
    if (row->flashed) tail += 30;
    const QFont titleFont = QVFonts::system(fs, QFont::DemiBold);
    const QFontMetricsF tfm(titleFont);
    const QString title = QString::fromStdString(s.title.empty() ? "Untitled" : s.title);
    // In a narrow cell the reserve can exceed the room, so the width is held at 0.
    const double avail = std::max(0.0, c.name.right() - x - tail);
    const QString shown = tfm.elidedText(title, Qt::ElideRight, avail);
    // Measured on the elided text, so the badges follow directly after what is drawn.
    const double tw = tfm.horizontalAdvance(shown);
    {
        QFont f = titleFont;
        f.setStrikeOut(!s.armed);
        p->setFont(f);
        p->setPen(s.armed ? QVChrome::text : withAlpha(QVChrome::text, 0.45));
        p->drawText(QRectF(x, c.name.top(), tw + 2, c.name.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    x += tw + 6;
    if (row->moveSource) x += badge(*p, x, midY, "MOVE", QVChrome::accent, 2) + 6;
    if (cols.notesIcon && !s.notes.empty()) {
        ShellIcons::paint(*p, QRectF(x, midY - 6, 12, 12), "note.text", QVChrome::muted, 9);
        x += 18;
    }
    if (s.fadeStopOthers) {
        ShellIcons::paint(*p, QRectF(x, midY - 6, 12, 12), "speaker.slash", QVChrome::muted, 9);
        x += 18;
    }
    if (row->flashed) badge(*p, x, midY, "GO", QVChrome::warn, 3);
    // Time columns.
    const QFont timeFont = QVFonts::mono(fs * 0.8);
    const auto cell = [&](const QRectF& rect, const std::string& text, const QColor& color, const QFont& font,
                          Qt::Alignment align) {
        if (rect.isEmpty()) return;
        p->setFont(font);
        p->setPen(color);
        p->drawText(rect, align | Qt::AlignVCenter, QString::fromStdString(text));
    };
    cell(c.pre, stepTime(s.preWait), s.preWait > 0.001 ? QVChrome::warn : QVChrome::muted, timeFont, Qt::AlignRight);
    cell(c.dur, stepTime(row->duration), QVChrome::muted, timeFont, Qt::AlignRight);
    // The post time is printed in every mode, but is accented only when the step continues after a
    // delay above a millisecond.
    const bool postLive = s.continueMode == StackContinueMode::afterDelay && s.postWait > 0.001;
    cell(c.post, stepTime(s.postWait), postLive ? QVChrome::accent : QVChrome::muted, timeFont, Qt::AlignRight);
    cell(c.cont, continueCell(s.continueMode), QVChrome::accent, QVFonts::system(fs * 0.72, QFont::Bold),
         Qt::AlignRight);
    cell(c.key, s.hotkey ? QString::fromStdString(*s.hotkey).toUpper().toStdString() : "", QVChrome::muted,
         QVFonts::mono(fs * 0.8, QFont::Bold), Qt::AlignHCenter);
    // The icon follows the flag and appears at once, while the fill behind it still blends.
    if (row->audible)
        ShellIcons::paint(*p, QRectF(c.sounding.right() - 16, midY - 8, 16, 16), "speaker.wave.2.fill", QVChrome::play,
                          11, QFont::DemiBold);
    p->restore();
}

} // namespace qv::stacks
