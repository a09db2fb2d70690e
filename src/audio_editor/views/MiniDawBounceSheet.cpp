/*
 * Lets the user choose what a bounce renders and hands that choice over. The settings live in the
 * editor state, not in the sheet: a click writes the mode or format into state_ and calls touch(),
 * and refresh() redraws rows, picker and button from what the state then holds. detail() words the
 * span of each mode for its row. Cancel and Bounce lower showBouncePrompt before done() goes out,
 * and Bounce then calls the runBounce hook in parts_. State and parts are held by reference, so
 * both have to outlive the sheet.
 */
#include "audio_editor/views/MiniDawBounceSheet.h"

#include "model/json/JsonFwd.h"
#include "audio_editor/views/EditorColors.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SegmentedPicker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace qv::audioeditor {

namespace {

// The rows appear from top to bottom in this order. A mode left out here gets no row, and row()
// would throw for it, since it reads the map with at().
constexpr BounceRangeMode kBounceModes[] = {BounceRangeMode::selection, BounceRangeMode::markers,
                                      BounceRangeMode::entireProject};


const char* destinationLine(BounceDestination destination) {
    switch (destination) {
    case BounceDestination::file: return "Export a mixdown file";
    case BounceDestination::board: return "Bounce and place on the Board";
    case BounceDestination::stack: return "Bounce and append to the Stack";
    }
    // Reached only by a value outside the three enumerators, which then reads as a file export.
    return "Export a mixdown file";
}

// Without the bars' time texts the sheet still says something readable.
std::string fallbackTime(double seconds) {
    // snprintf cuts what does not fit, so a huge number loses its tail instead of overrunning the
    // buffer. 12.5 gives "12.50 s".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

/// A range choice: the radio mark, the mode's text and its detail, which wraps onto as many lines as it
/// needs.
class RangeRow : public QAbstractButton {
public:
    // Text starts at 10 + 14 + 10 = 34 px, so in a 480 px wide row the detail has 480 - 34 - 10 =
    // 436 px to wrap in.
    static constexpr int kPad = 10, kMark = 14, kGap = 10, kLineGap = 2;

    RangeRow(QString title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // The row's height depends on how its detail wraps, so the policy has to announce
        // height-for-width to the layout.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // A plain field with no setter: whoever changes it must call update() afterwards, as refresh()
    // does.
    bool chosen = false;

    void setDetail(const QString& detail) {
        // refresh() follows the state's changes, so an unchanged text must not set off a new
        // layout.
        if (detail == detail_) return;
        detail_ = detail;
        // A new text may wrap onto another number of lines, so the layout has to ask for the row's
        // height again.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Adds up the same parts that paintEvent() draws from top to bottom. A change of spacing
        // has to be made in both, or the detail is cut off or leaves a gap.
        return kPad + QFontMetrics(titleFont()).height() + kLineGap + detailHeight(width - textLeft() - kPad) + kPad;
    }
    // The sheet's fixed 520 px less its 20 px margin on either side leaves 480 px for a row.
    QSize sizeHint() const override { return {MiniDawBounceSheet::kWidth - 40, heightForWidth(MiniDawBounceSheet::kWidth - 40)}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(MiniDawBounceSheet::kWidth - 40)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isEnabled();
        paintRoundedPanel(p, QRectF(rect()), chosen ? tone(QVColor::mode) : QColor(Qt::transparent),
                          chosen ? tone(QVColor::nowPlaying, 0.45) : tone(QVColor::border, 0.35), 8);

        // The mark sits 2 pt lower than the title's top, level with its letters.
        const QColor markColor = on ? tone(QVColor::nowPlaying) : tone(QVColor::muted, 0.4);
        const QPointF mark(kPad + kMark / 2.0, kPad + 2 + kMark / 2.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(markColor, 1.5));
        p.drawEllipse(mark, kMark / 2.0 - 1, kMark / 2.0 - 1);
        if (chosen) {
            p.setBrush(markColor);
            p.setPen(Qt::NoPen);
            p.drawEllipse(mark, 3.5, 3.5);
        }

        const int left = textLeft();
        const int width = this->width() - left - kPad;
        p.setFont(titleFont());
        p.setPen(on ? tone(QVColor::text) : tone(QVColor::muted, 0.55));
        const int titleHeight = p.fontMetrics().height();
        p.drawText(QRect(left, kPad, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.setFont(detailFont());
        p.setPen(tone(QVColor::muted));
        p.drawText(QRect(left, kPad + titleHeight + kLineGap, width, detailHeight(width)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, detail_);
    }

private:
    static QFont titleFont() { return QVFonts::system(13, QFont::Medium); }
    static QFont detailFont() { return QVFonts::system(11); }
    static int textLeft() { return kPad + kMark + kGap; }
    int detailHeight(int width) const {
        // The 10000 px tall rectangle gives the wrapped text room to grow, and the floor of 40 px
        // keeps a tiny or negative width from reaching the measurement.
        return QFontMetrics(detailFont()).boundingRect(QRect(0, 0, std::max(width, 40), 10000), Qt::TextWordWrap, detail_).height();
    }

    QString detail_;
};

} // namespace

MiniDawBounceSheet::MiniDawBounceSheet(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts) {
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, tone(QVColor::panel));
    ground.setColor(QPalette::WindowText, tone(QVColor::text));
    setPalette(ground);

    // Replaces whatever mode the state still held. Markers are taken without asking whether they
    // have a span; refresh() at the end settles whether Bounce is enabled.
    state_.bounceRangeMode = hasBounceSelection(state_) ? BounceRangeMode::selection : BounceRangeMode::markers;
    state_.touch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Bounce Settings"), this);
    title->setFont(QVFonts::system(16, QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(ShellStyle::label(QString::fromUtf8(destinationLine(state_.bounceDestination)),
                                        QVFonts::system(12), tone(QVColor::muted), this));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (BounceRangeMode mode : kBounceModes) {
        auto* row = new RangeRow(QString::fromUtf8(text(mode)), this);
        row->setObjectName(QString::fromUtf8(text(mode)));
        connect(row, &QAbstractButton::clicked, this, [this, mode] {
            // Asked again at the click, because the row's enabled look is only as fresh as the
            // last refresh().
            if (!bounceRangeModeAvailable(state_, mode)) return;
            state_.bounceRangeMode = mode;
            state_.touch();
            refresh();
        });
        // refresh() casts these entries back to RangeRow, so no other kind of button may be put
        // into the map.
        rows_[mode] = row;
        rows->addWidget(row);
    }
    column->addLayout(rows);

    // Only a file has a format. For the other destinations format_ stays null, which refresh()
    // checks before using it.
    if (state_.bounceDestination == BounceDestination::file) {
        auto* formatRow = new QHBoxLayout;
        formatRow->addWidget(ShellStyle::label(QStringLiteral("Format"), QVFonts::system(13), tone(QVColor::muted), this));
        QStringList names;
        // The picker's index is the position in this table. The handler below and refresh() both
        // translate through the same order, so the names must not be sorted or filtered.
        for (const auto& [format, name] : json::EnumStrings<MiniDawBounceFormat>::items)
            names << QString::fromUtf8(name.data(), int(name.size()));
        format_ = new SegmentedPicker(names, 12, 12, this);
        connect(format_, &SegmentedPicker::chosen, this, [this](int index) {
            state_.bounceFormat = json::EnumStrings<MiniDawBounceFormat>::items[std::size_t(index)].first;
            state_.touch();
        });
        formatRow->addWidget(format_);
        formatRow->addStretch(1);
        column->addLayout(formatRow);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    bounce_ = new QPushButton(QStringLiteral("Bounce"), this);
    bounce_->setDefault(true);
    cancel_->setAutoDefault(false); // Return always means Bounce
    bounce_->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; border-color: %1; color: #000000; }")
                               .arg(tone(QVColor::accent).name()));
    buttons->addWidget(cancel_);
    buttons->addWidget(bounce_);
    column->addLayout(buttons);
    // Cancel takes back nothing but the flag: a mode or format chosen meanwhile stays in the
    // state.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        state_.showBouncePrompt = false;
        state_.touch();
        emit done();
    });
    connect(bounce_, &QPushButton::clicked, this, [this] {
        // The hook may be unset, and the state may have moved on since the button was last
        // enabled, so both conditions from refresh() are tested again.
        if (!parts_.runBounce || !bounceRangeModeIsEnabled(state_)) return;
        state_.showBouncePrompt = false;
        state_.touch();
        // Read before done() goes out, so a listener that changes the state cannot alter the
        // bounce that was asked for. The sheet's own members are still used after the signal, so
        // it has to survive the listeners.
        const auto destination = state_.bounceDestination;
        const auto mode = state_.bounceRangeMode;
        emit done();
        parts_.runBounce(state_, destination, mode);
    });
    // Connected this late because refresh() uses bounce_, which has no value until the buttons are
    // made.
    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawBounceSheet::refresh);
    refresh();
}

QString MiniDawBounceSheet::detail(BounceRangeMode mode) const {
    const auto time = [this](double s) {
        return QString::fromStdString(parts_.formatTime ? parts_.formatTime(s) : fallbackTime(s));
    };
    const auto length = [this](double s) {
        return QString::fromStdString(parts_.formatTimeCompact ? parts_.formatTimeCompact(s) : fallbackTime(s));
    };
    const MiniDawSession& session = state_.session();
    switch (mode) {
    case BounceRangeMode::selection: {
        if (!hasBounceSelection(state_)) return QStringLiteral("Drag a range on the timeline ruler first");
        // A range dragged backwards has its ends swapped here: with the fallback texts, a = 5 and
        // b = 2 read as "2.00 s – 5.00 s · 3.00 s". The check above must stay first, since
        // editSelection is dereferenced without another test.
        const double a = std::min(state_.editSelection->a, state_.editSelection->b);
        const double b = std::max(state_.editSelection->a, state_.editSelection->b);
        return time(a) + QStringLiteral(" \u2013 ") + time(b) + QStringLiteral(" \u00b7 ") + length(b - a);
    }
    case BounceRangeMode::markers:
        return QStringLiteral("I ") + time(session.exportIn) + QStringLiteral(" \u2192 O ") +
               time(session.effectiveExportOut()) + QStringLiteral(" \u00b7 ") + length(session.renderDuration());
    case BounceRangeMode::entireProject: {
        const auto range = session.entireProjectBounceRange();
        return QStringLiteral("Just before first audio \u2192 just after last \u00b7 ") + time(range.start) +
               QStringLiteral(" \u2013 ") + time(range.end);
    }
    }
    return {};
}

// Leaves the mode itself alone: a chosen mode that loses its span stays chosen, in a disabled row,
// until another one is picked.
void MiniDawBounceSheet::refresh() {
    for (auto& [mode, button] : rows_) {
        auto* row = static_cast<RangeRow*>(button);
        row->setEnabled(bounceRangeModeAvailable(state_, mode));
        row->chosen = state_.bounceRangeMode == mode;
        row->setDetail(detail(mode));
        // setDetail() repaints only for a new text, but chosen may have changed without one.
        row->update();
    }
    if (format_) {
        const auto& items = json::EnumStrings<MiniDawBounceFormat>::items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].first == state_.bounceFormat) format_->setCurrent(int(i));
    }
    bounce_->setEnabled(bool(parts_.runBounce) && bounceRangeModeIsEnabled(state_));
}

} // namespace qv::audioeditor
