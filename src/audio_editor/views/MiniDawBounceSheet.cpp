#include "audio_editor/views/MiniDawBounceSheet.h"

#include "audio_editor/MiniDawLayout.h"
#include "model/json/JsonFwd.h"
#include "audio_editor/views/EditorColors.h"
#include "shell/theme/QVFonts.h"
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

constexpr BounceRangeMode kBounceModes[] = {BounceRangeMode::selection, BounceRangeMode::markers,
                                      BounceRangeMode::entireProject};


const char* destinationLine(BounceDestination destination) {
    switch (destination) {
    case BounceDestination::file: return "Export a mixdown file";
    case BounceDestination::board: return "Bounce and place on the Board";
    case BounceDestination::stack: return "Bounce and append to the Stack";
    }
    return "Export a mixdown file";
}

// Without the bars' time texts the sheet still says something readable.
std::string fallbackTime(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

/// A range choice: the radio mark, the mode's text and its detail line.
class RangeRow : public QAbstractButton {
public:
    RangeRow(QString title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
    }
    QString detail;
    bool chosen = false;

    QSize sizeHint() const override { return {480, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double alpha = isEnabled() ? 1 : 0.4;
        p.setBrush(tone(QVColor::panelElevated, chosen ? 0.9 : 0.5));
        p.setPen(QPen(chosen ? tone(QVColor::accent, alpha) : tone(QVColor::border, alpha), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QPointF mark(18, height() / 2.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(chosen ? tone(QVColor::accent, alpha) : tone(QVColor::muted, alpha), 1.5));
        p.drawEllipse(mark, 7, 7);
        if (chosen) {
            p.setBrush(tone(QVColor::accent, alpha));
            p.setPen(Qt::NoPen);
            p.drawEllipse(mark, 3.5, 3.5);
        }
        p.setPen(tone(QVColor::text, alpha));
        p.setFont(QVFonts::system(13, QFont::DemiBold));
        p.drawText(QRectF(34, 4, width() - 42, 20), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.setPen(tone(QVColor::muted, alpha));
        p.setFont(QVFonts::system(11));
        p.drawText(QRectF(34, 22, width() - 42, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(detail, Qt::ElideRight, width() - 42));
    }
};

} // namespace

bool hasBounceSelection(const MiniDawEditorState& state) {
    return state.editSelection && std::abs(state.editSelection->b - state.editSelection->a) >= layout::kMinSelection;
}

bool bounceRangeModeAvailable(const MiniDawEditorState& state, BounceRangeMode mode) {
    switch (mode) {
    case BounceRangeMode::selection: return hasBounceSelection(state);
    case BounceRangeMode::markers: return true;
    case BounceRangeMode::entireProject: return state.session().contentEnd() > 0.01;
    }
    return false;
}

bool bounceRangeModeIsEnabled(const MiniDawEditorState& state) {
    return bounceRangeModeAvailable(state, state.bounceRangeMode);
}

MiniDawBounceSheet::MiniDawBounceSheet(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts) {
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, tone(QVColor::panel));
    ground.setColor(QPalette::WindowText, tone(QVColor::text));
    setPalette(ground);

    state_.bounceRangeMode = hasBounceSelection(state_) ? BounceRangeMode::selection : BounceRangeMode::markers;
    state_.touch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Bounce Settings"), this);
    title->setFont(QVFonts::system(16, QFont::DemiBold));
    column->addWidget(title);
    auto* line = new QLabel(QString::fromUtf8(destinationLine(state_.bounceDestination)), this);
    line->setFont(QVFonts::system(12));
    QPalette muted = line->palette();
    muted.setColor(QPalette::WindowText, tone(QVColor::muted));
    line->setPalette(muted);
    column->addWidget(line);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (BounceRangeMode mode : kBounceModes) {
        auto* row = new RangeRow(QString::fromUtf8(text(mode)), this);
        row->setObjectName(QString::fromUtf8(text(mode)));
        connect(row, &QAbstractButton::clicked, this, [this, mode] {
            if (!bounceRangeModeAvailable(state_, mode)) return;
            state_.bounceRangeMode = mode;
            state_.touch();
            refresh();
        });
        rows_[mode] = row;
        rows->addWidget(row);
    }
    column->addLayout(rows);

    if (state_.bounceDestination == BounceDestination::file) {
        auto* formatRow = new QHBoxLayout;
        formatRow->addWidget(new QLabel(QStringLiteral("Format"), this));
        QStringList names;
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
    connect(cancel_, &QPushButton::clicked, this, [this] {
        state_.showBouncePrompt = false;
        state_.touch();
        emit done();
    });
    connect(bounce_, &QPushButton::clicked, this, [this] {
        if (!parts_.runBounce || !bounceRangeModeIsEnabled(state_)) return;
        state_.showBouncePrompt = false;
        state_.touch();
        const auto destination = state_.bounceDestination;
        const auto mode = state_.bounceRangeMode;
        emit done();
        parts_.runBounce(state_, destination, mode);
    });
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

void MiniDawBounceSheet::refresh() {
    for (auto& [mode, button] : rows_) {
        auto* row = static_cast<RangeRow*>(button);
        row->setEnabled(bounceRangeModeAvailable(state_, mode));
        row->chosen = state_.bounceRangeMode == mode;
        row->detail = detail(mode);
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
