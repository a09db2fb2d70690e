/*
 * Lists recovery snapshots and starts the restore of the one clicked. reload() asks the store for
 * a read and returns at once; recoveryEntriesChanged later fills the model, and the delegate
 * paints the rows from it. Until then a label stands in the list's place, worded by whether a read
 * has come back. The status strip paints straight from the open document, apart from the list.
 * Closing goes through ShellState, not through the widget.
 */
#include "stacks/RecoveryBrowser.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/settings/Settings.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::stacks {

namespace {

/// A small tinted label chip; returns its width.
double chip(QPainter& p, QPointF at, const QString& text, const QColor& color) {
    // The painter is left with the chip's font, pen and brush, so callers set their own before
    // they draw more text. A text 40 wide makes a chip of 52.
    const QFont f = QVFonts::system(9, QFont::Bold);
    const QFontMetricsF fm(f);
    const QRectF r(at.x(), at.y(), fm.horizontalAdvance(text) + 12, fm.height() + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.15));
    p.drawRoundedRect(r, 4, 4);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
    return r.width();
}

// The stored seconds may carry a fraction, so they become milliseconds before the cast: 1.5 gives
// 1500. The result is in local time and in the short form of the user's locale.
QString dateText(const Date& d) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(d.secondsSince1970 * 1000.0));
    const QLocale locale;
    return locale.toString(t.date(), QLocale::ShortFormat) + " " + locale.toString(t.time(), QLocale::ShortFormat);
}

// Paints a snapshot as a card: label, project name and chips on the left, date and "Restore…" on
// the right. The word is only painted; a click anywhere on the row does the work through the
// list's clicked signal.
class RecoveryRowDelegate : public QStyledItemDelegate {
public:
    RecoveryRowDelegate(RecoveryListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    // The height has to hold the fixed offsets in paint(): 68 less the card's margins of 3 and the
    // padding of 7, above and below, leaves 48. The label takes 0 to 16, the project name 18 to
    // 33, and the chips start at 36.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {400, 68}; }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
        const RecoveryRow* row = model_->rowAt(index.row());
        if (!row) return;
        const auto& e = row->entry;
        // The view uses one painter for all its rows, so the changes made here are undone at the
        // end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(o.rect).adjusted(12, 3, -12, -3);
        paintRoundedPanel(*p, r,
                          o.state & QStyle::State_MouseOver ? QVChrome::elevated : withAlpha(QVChrome::elevated, 0.6),
                          std::nullopt, 8);
        const QRectF c = r.adjusted(10, 7, -10, -7);
        p->setFont(QVFonts::system(12, QFont::DemiBold));
        p->setPen(QVChrome::text);
        // The last 140 pixels belong to the date. In a row 560 wide the content is 516, which
        // leaves 376 for the label.
        p->drawText(QRectF(c.left(), c.top(), c.width() - 140, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::fromStdString(e.label));
        p->setFont(QVFonts::system(11));
        p->setPen(QVChrome::muted);
        p->drawText(QRectF(c.left(), c.top() + 18, c.width() - 140, 15), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::fromStdString(e.projectName));
        double x = c.left();
        // The chip's width depends on its number, so the dirty chip starts 6 pixels after wherever
        // this one ends.
        x += chip(*p, {x, c.top() + 36}, QString::number(e.stackSteps) + " steps", QVChrome::accent) + 6;
        if (e.isDirty) chip(*p, {x, c.top() + 36}, "dirty", QVChrome::warn);
        p->setFont(QVFonts::mono(10));
        p->setPen(QVChrome::muted);
        p->drawText(QRectF(c.right() - 140, c.top(), 140, 15), Qt::AlignRight | Qt::AlignVCenter, dateText(e.date));
        p->setFont(QVFonts::system(10, QFont::Bold));
        p->setPen(QVChrome::play);
        p->drawText(QRectF(c.right() - 140, c.top() + 17, 140, 15), Qt::AlignRight | Qt::AlignVCenter, "Restore…");
        p->restore();
    }

private:
    RecoveryListModel* model_;
};

} // namespace

/// "Current session", the show's name, DIRTY/CLEAN, the step count and the document's file name.
class RecoveryStatusStrip : public QWidget {
public:
    RecoveryStatusStrip(const ShowDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
        setFixedHeight(56);
        // The strip paints the show's name and steps, the dirty flag and the file name, and each
        // has its signal here. Without one of them the strip would keep an old value until some
        // other repaint.
        for (auto signal : {&ShowDocument::showChanged, &ShowDocument::isDirtyChanged, &ShowDocument::setURLChanged})
            connect(&document_, signal, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), withAlpha(QVChrome::elevated, 0.5));
        const auto& show = document_.show();
        p.setFont(QVFonts::system(10, QFont::Bold));
        p.setPen(QVChrome::muted);
        p.drawText(QRectF(16, 10, 300, 14), Qt::AlignLeft | Qt::AlignVCenter, "Current session");
        p.setFont(QVFonts::system(13, QFont::DemiBold));
        p.setPen(QVChrome::text);
        p.drawText(QRectF(16, 26, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(show.name.empty() ? "Untitled" : show.name));
        // Counts the steps of every stack in the show, not just the active one: stacks of 4 and 6
        // steps give 10. A show without a stack list counts as 0.
        std::int64_t steps = 0;
        if (show.stacks)
            for (const auto& s : *show.stacks)
                steps += std::int64_t(s.steps.size());
        // Right to left: the file name, then the chips.
        double x = width() - 16;
        // A show with no file draws no name, and the chips then begin at the right margin.
        if (const auto& url = document_.setURL()) {
            const QFont f = QVFonts::mono(10);
            const QString name = QString::fromStdString(url->filename().string());
            const double w = QFontMetricsF(f).horizontalAdvance(name);
            p.setFont(f);
            p.setPen(QVChrome::muted);
            p.drawText(QRectF(x - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, name);
            x -= w + 12;
        }
        const auto chipAt = [&](const QString& t, const QColor& c) {
            // chip() wants its left edge, so the width is measured beforehand, with the same font
            // and padding as chip() uses; change both together. With x at 500 and a chip of 60, it
            // starts at 440 and the next one ends at 428.
            const double w = QFontMetricsF(QVFonts::system(9, QFont::Bold)).horizontalAdvance(t) + 12;
            chip(p, {x - w, height() / 2.0 - 8}, t, c);
            x -= w + 12;
        };
        chipAt(QString::number(steps) + " stack steps", QVChrome::accent);
        if (document_.isDirty())
            chipAt("DIRTY", QVChrome::warn);
        else
            chipAt("CLEAN", QVChrome::play);
    }

private:
    const ShowDocument& document_;
};

// Rows keep the order of the entries given; nothing is sorted here. Each row holds its own copy of
// the entry, with the entry's id as its key.
void RecoveryListModel::load(const std::vector<ProjectDraft::RecoveryEntry>& entries) {
    std::vector<RecoveryRow> rows;
    for (const auto& e : entries)
        rows.push_back({e.id(), e});
    setRows(std::move(rows));
}

RecoveryBrowser::RecoveryBrowser(ShowFiles& files, ShellState& shell, const ShowDocument& document,
                                 ViewServices& services, Settings& settings, QWidget* parent)
    : QWidget(parent), files_(files), settings_(settings), shell_(shell), services_(services) {
    setObjectName("RecoveryBrowser");
    setFixedSize(560, 480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    subtitle_ = new QLabel;
    subtitle_->setFont(QVFonts::system(11));
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QString("color: %1;").arg(QVChrome::muted.name()));
    snapshot_ = new QPushButton("Snapshot now");
    done_ = new QPushButton("Done");
    done_->setDefault(true);
    connect(snapshot_, &QPushButton::clicked, this, [this] {
        // The list is read after the snapshot on the store's writer queue, so it comes back with the new file.
        files_.writeRecoverySnapshot("manual");
        reload();
    });
    // Done only clears the sheet's flag in ShellState; the widget does not close itself.
    connect(done_, &QPushButton::clicked, this,
            [this] { shell_.setShown(ShellState::Sheet::showRecoveryBrowser, false); });
    SheetHeader header;
    header.title = QStringLiteral("Recovery files");
    header.titleFont = QVFonts::system(16, QFont::Bold);
    header.subtitle = subtitle_;
    header.trailing = {snapshot_, done_};
    header.margins = {16, 16, 16, 16};
    header.titlesTakeRoom = true;
    column->addLayout(sheetHeader(header, nullptr).row);
    column->addWidget(headerRule(withAlpha(QVChrome::border, 0.35), nullptr));
    status_ = new RecoveryStatusStrip(document, this);
    column->addWidget(status_);

    auto* stack = new QStackedLayout;
    empty_ = new QLabel;
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMargin(24);
    empty_->setFont(QVFonts::system(12));
    empty_->setStyleSheet(QString("color: %1;").arg(QVChrome::muted.name()));
    model_ = new RecoveryListModel(this);
    list_ = new QListView;
    list_->setModel(model_);
    list_->setItemDelegate(new RecoveryRowDelegate(model_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    // A click acts on the row at once, so there is nothing to select; clicked is still sent.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setStyleSheet("QListView { background: transparent; }");
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { chooseEntry(i.row()); });
    // The first widget added is the one shown, so the label stands until the model first resets
    // with rows.
    stack->addWidget(empty_);
    stack->addWidget(list_);
    column->addLayout(stack, 1);
    // The cast gives both branches one type, as a list view and a label have no common pointer
    // type of their own.
    connect(model_, &QAbstractItemModel::modelReset, this,
            [this, stack] { stack->setCurrentWidget(model_->rowCount() ? static_cast<QWidget*>(list_) : empty_); });
    // read_ has to be set before showEmptyText(), which picks its words by it. If the read finds
    // no entries, the label then says so instead of "Reading recovery files…".
    connect(&files_.restores(), &ShowRestores::recoveryEntriesChanged, this, [this] {
        read_ = true;
        showEmptyText();
        model_->load(files_.restores().recoveryEntries());
    });
    // Comes last, when the connections that receive the result are in place.
    reload();
}

QString RecoveryBrowser::subtitle() const { return subtitle_->text(); }
QString RecoveryBrowser::emptyText() const { return empty_->text(); }
bool RecoveryBrowser::showsEmptyText() const { return model_->rowCount() == 0; }

// The number of snapshots kept is read from the settings each time, so a changed setting shows
// after the next reload. read_ is not reset: a later reload leaves the present rows and wording
// until the new list arrives.
void RecoveryBrowser::reload() {
    subtitle_->setText(QString("Dated snapshots (last %1) · working cache is separate & always current")
                           .arg(ProjectDraft::recoveryKeepCount(settings_.store())));
    showEmptyText();
    // Read off the main thread: the snapshots of a large show take a while to read.
    files_.restores().readRecoveryEntries();
}

void RecoveryBrowser::showEmptyText() {
    empty_->setText(read_ ? QString("No recovery snapshots yet — they appear every %1 min while the app runs, and on "
                                    "quit / load / new.")
                                .arg(ProjectDraft::recoveryIntervalMinutes(settings_.store()))
                          : QString("Reading recovery files…"));
}

// A row the model does not have is ignored. The file is copied out before the question is put,
// because r points into the model, whose rows may be replaced while the answer is awaited.
void RecoveryBrowser::chooseEntry(int row) {
    const RecoveryRow* r = model_->rowAt(row);
    if (!r) return;
    const auto file = r->entry.url;
    // One question, which also asks about what sounds when something does.
    ShowFiles::LeaveAgreement agreed;
    // The same agreement goes to the question and then to the restore. If the answer is no, no
    // restore is started.
    if (files_.restores().confirmRecoveryRestore(agreed)) files_.restores().restoreRecoveryFile(file, agreed);
}

void RecoveryBrowser::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::panel);
}

} // namespace qv::stacks
