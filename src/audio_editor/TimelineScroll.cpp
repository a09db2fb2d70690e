/*
 * Picks the timeline's scroll area by searching the widget tree and sets its horizontal position.
 * The searches share collectHorizontal, which rates areas with score and carries the best one so
 * far through references, so several walks can compete for one result. horizontalScrollView climbs
 * outwards from a widget, while keyWindowScrollView does a single walk of the active window. The
 * two scroll functions accept a null area, so a search result can be passed on unchecked.
 */
#include "audio_editor/TimelineScroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::audioeditor::TimelineScroll {

namespace {

constexpr double kMinOverhang = 8;
constexpr double kSidewaysBonus = 50000;

/// The content's size: a scroll area's widget, else what the scroll bars reach past the viewport.
QSizeF documentSize(const QAbstractScrollArea& area) {
    if (const auto* scroll = qobject_cast<const QScrollArea*>(&area)) {
        const QWidget* doc = scroll->widget();
        return doc ? QSizeF(doc->size()) : QSizeF(0, 0);
    }
    const QSize view = area.viewport()->size();
    return QSizeF(view.width() + area.horizontalScrollBar()->maximum(),
                  view.height() + area.verticalScrollBar()->maximum());
}

} // namespace

double score(const QAbstractScrollArea& area) {
    const QSizeF doc = documentSize(area);
    const QSize view = area.viewport()->size();
    const double visW = std::max(double(view.width()), 1.0);
    const double visH = std::max(double(view.height()), 1.0);
    if (!(doc.width() > visW + kMinOverhang)) return -1;
    // A 1000 × 400 viewport over 5000 × 600 content compares 5 with 1.5 and scores 55000. Content
    // of 1200 × 4000 compares 1.2 with 10, so it scores 1200, and that only if its horizontal bar
    // is not switched off.
    if (doc.width() / visW >= doc.height() / visH) return doc.width() + kSidewaysBonus;
    if (area.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return doc.width();
    return -1;
}

void collectHorizontal(QWidget* root, QAbstractScrollArea*& best, double& bestScore, const QWidget* visited) {
    if (!root) return;
    std::vector<QWidget*> stack{root};
    while (!stack.empty()) {
        QWidget* w = stack.back();
        stack.pop_back();
        if (const auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const double s = score(*area);
            if (s >= 0 && s > bestScore) {
                best = const_cast<QAbstractScrollArea*>(area);
                bestScore = s;
            }
        }
        for (QObject* child : w->children()) {
            // Children may be layouts or other plain objects; the isWidgetType test is what makes
            // the static_cast valid.
            if (child->isWidgetType() && child != visited) stack.push_back(static_cast<QWidget*>(child));
        }
    }
}

QAbstractScrollArea* horizontalScrollView(QWidget* near) {
    QAbstractScrollArea* best = nullptr;
    double bestScore = -1;
    // Each ancestor adds only what lies outside the subtree already walked; an area seen again could not
    // have won, as only a higher score replaces the best.
    const QWidget* walked = nullptr;
    // The climb follows parents across window borders, so a dialog's parent window is searched
    // too. It goes on to the top even after a match, as a wider area further out may score higher.
    for (QWidget* w = near; w; w = w->parentWidget()) {
        collectHorizontal(w, best, bestScore, walked);
        walked = w;
    }
    return best;
}

QAbstractScrollArea* keyWindowScrollView() {
    QAbstractScrollArea* best = nullptr;
    double bestScore = -1;
    collectHorizontal(QApplication::activeWindow(), best, bestScore);
    return best;
}

void setScrollX(double x, QAbstractScrollArea* area) {
    // NaN would pass through the clamp below, so it is refused first. The clamp keeps the rounded
    // value within int, and the scroll bar then limits it to its own range.
    if (!area || !std::isfinite(x)) return;
    // Scroll bars move their area directly; nothing animates here.
    area->horizontalScrollBar()->setValue(int(std::lround(std::clamp(x, -1e9, 1e9))));
}

void holdScrollX(double x, QAbstractScrollArea* area) {
    if (!area) return;
    // The bar cuts this first value to its present range. With a maximum of 500, an x of 700 stops
    // at 500 now and reaches 700 in the queued call if the range has grown by then.
    setScrollX(x, area);
    QPointer<QAbstractScrollArea> guard(area);
    QMetaObject::invokeMethod(
        area,
        [guard, x] {
            if (guard) setScrollX(x, guard);
        },
        Qt::QueuedConnection);
}

} // namespace qv::audioeditor::TimelineScroll
