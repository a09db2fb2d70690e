// The stage display editor's "CLOCK" card: the stage clock's readout, the 5, 10 and 15 minute presets,
// start and pause, reset, the nudges, and the yellow and red wrap-up thresholds by which the stage colours
// its clock. It keeps nothing of its own: it reads the store on every change and acts through the store's
// clock operations and the stage extras.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"
#include "stage/editor/DsmEditorCards.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

const QColor kClockCardGrey{139, 149, 168};
const QColor kClockCardReadout{232, 180, 74};
constexpr std::array<int, 3> kTimerPresetMinutes{5, 10, 15};

struct TimerPresetNudge {
    const char* label;
    double seconds;
};
// U+2212 for the minus: the labels read as arithmetic, not as dashes.
constexpr std::array<TimerPresetNudge, 4> kClockCardNudges{
    {{"\u22121m", -60}, {"+1m", 60}, {"\u221210s", -10}, {"+10s", 10}}};

/// A preset is lit while the configured length is that many minutes, to within half a second.
bool timerPresetLit(double durationSec, int minutes) { return std::abs(durationSec - minutes * 60.0) < 0.5; }

void setTimerPresetOn(QVButton* preset, bool on) {
    QVButton::Look look;
    look.foreground = on ? QColor(Qt::white) : QColor(197, 205, 216);
    look.background = on ? QColor(46, 107, 255) : QColor(28, 36, 51);
    look.border = withAlpha(Qt::white, on ? 0.22 : 0.14);
    look.radius = 8;
    look.borderWidth = 1;
    if (preset->look().background != look.background) preset->setLook(look);
}

QVButton* timerPreset(const QString& title, bool on, std::function<void()> action, QWidget* parent) {
    auto* preset = new QVButton(title, parent);
    preset->setLabelFont(QVFonts::system(13, QFont::DemiBold));
    preset->setPadding(QMargins(10, 6, 10, 6));
    preset->setMinimumWidth(36);
    preset->setCursor(Qt::PointingHandCursor);
    setTimerPresetOn(preset, on);
    QObject::connect(preset, &QVButton::clicked, preset, std::move(action));
    return preset;
}

/// Typed seconds in the operator's locale (or with a point); none when the text is no number.
std::optional<double> clockCardTypedSeconds(const QString& text) {
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

/// Without group separators: the field is narrow, and "3,600" reads as a decimal in half the world.
QString clockCardSecondsText(double seconds) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(seconds, 'g', QLocale::FloatingPointShortest);
}

/// One wrap-up threshold: its switch, its seconds and the unit.
struct ColorThresholdRow {
    QCheckBox* toggle = nullptr;
    QLineEdit* seconds = nullptr;

    /// Shows `on` and `value`; the seconds keep what is being typed.
    void show(bool on, double value) const {
        if (toggle->isChecked() != on) toggle->setChecked(on);
        seconds->setEnabled(on);
        const QString text = clockCardSecondsText(value);
        seconds->setProperty(kStoredText, text);
        if (!seconds->hasFocus() && seconds->text() != text) seconds->setText(text);
    }
    static constexpr const char* kStoredText = "storedSeconds";
};

ColorThresholdRow colorThresholdRow(const QString& title, std::function<void(bool)> setOn,
                                    std::function<void(double)> setSeconds, QVBoxLayout* column, QWidget* parent) {
    ColorThresholdRow row;
    auto* line = new QHBoxLayout;
    line->setSpacing(11);
    row.toggle = new QCheckBox(title, parent);
    row.toggle->setObjectName(title.toLower() + QStringLiteral("On"));
    row.toggle->setFont(QVFonts::system(12));
    themed::showOffStateClearly(row.toggle);
    QObject::connect(row.toggle, &QCheckBox::clicked, parent, std::move(setOn));
    line->addWidget(row.toggle);
    row.seconds = new QLineEdit(parent);
    row.seconds->setObjectName(title.toLower() + QStringLiteral("Seconds"));
    row.seconds->setPlaceholderText(QStringLiteral("sec"));
    row.seconds->setFont(QVFonts::system(12));
    row.seconds->setFixedWidth(52);
    // The shell's field colours hold in every state; a switched-off threshold must look it.
    row.seconds->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: %1; background: %2; }")
                                   .arg(withAlpha(QVChrome::muted, 0.6).name(QColor::HexArgb), QVChrome::rail.name()));
    QLineEdit* field = row.seconds;
    QObject::connect(field, &QLineEdit::editingFinished, parent, [field, setSeconds = std::move(setSeconds)] {
        if (const auto typed = clockCardTypedSeconds(field->text())) setSeconds(*typed);
        // The field then shows what is stored (clamped, or kept when the entry switched the threshold
        // off), also while it keeps the focus; text that is no number goes back to the stored value.
        field->setText(field->property(ColorThresholdRow::kStoredText).toString());
    });
    line->addWidget(row.seconds);
    line->addWidget(ShellStyle::label(QStringLiteral("sec"), QVFonts::system(12), kClockCardGrey, parent));
    line->addStretch(1);
    column->addLayout(line);
    return row;
}

QPushButton* clockCardButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(QVFonts::system(12));
    // Six buttons share the 328 px row: tight padding so that none is squeezed below its text.
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
    return b;
}

class ClockCardView final : public QWidget {
public:
    ClockCardView(DsmEditorContext& context, QWidget* parent)
        : QWidget(parent), clocks_(context.clocks), document_(context.document) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(11);
        column->addWidget(
            ShellStyle::label(QStringLiteral("CLOCK"), QVFonts::mono(11, QFont::Bold), kClockCardGrey, this));

        auto* readoutRow = new QHBoxLayout;
        readoutRow->setSpacing(8);
        readout_ = ShellStyle::label(QString(), QVFonts::mono(34, QFont::Bold), kClockCardReadout, this);
        readout_->setObjectName(QStringLiteral("clockReadout"));
        // Empty while the stage shows no clock; the row keeps its height and the presets their place.
        readout_->setMinimumHeight(QFontMetrics(readout_->font()).height());
        readoutRow->addWidget(readout_);
        readoutRow->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
        for (std::size_t i = 0; i < kTimerPresetMinutes.size(); ++i) {
            const int minutes = kTimerPresetMinutes[i];
            presets_[i] = timerPreset(
                QString::number(minutes), false, [this, minutes] { clocks_.setLiveClock(minutes * 60.0); }, this);
            presets_[i]->setObjectName(QStringLiteral("timerPreset%1").arg(minutes));
            readoutRow->addWidget(presets_[i]);
        }
        column->addLayout(readoutRow);

        auto* transport = new QHBoxLayout;
        transport->setSpacing(6); // the desktop's spacing between buttons, not the card's 11
        run_ = clockCardButton(QStringLiteral("Start"), QStringLiteral("clockRun"), this);
        run_->setFont(QVFonts::system(13, QFont::DemiBold));
        const QColor tint = QVChrome::accent;
        run_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; border: 1px solid %1;"
                                           " padding: 4px 8px; }"
                                           "QPushButton:pressed { background: %2; border-color: %2; }"
                                           "QPushButton:disabled { background: %3; color: %4; border-color: %5; }")
                                .arg(tint.name(), tint.darker(120).name(), QVChrome::panel.name(),
                                     QVChrome::muted.name(), QVChrome::border.name()));
        connect(run_, &QPushButton::clicked, this,
                [this] { clocks_.gameClock().running() ? clocks_.pauseGameClock() : clocks_.startGameClock(); });
        transport->addWidget(run_);
        auto* reset = clockCardButton(QStringLiteral("Reset"), QStringLiteral("clockReset"), this);
        connect(reset, &QPushButton::clicked, &clocks_, &Clocks::resetGameClock);
        transport->addWidget(reset);
        for (const TimerPresetNudge& nudge : kClockCardNudges) {
            auto* b =
                clockCardButton(QString::fromUtf8(nudge.label), QStringLiteral("nudge%1").arg(nudge.seconds), this);
            const double seconds = nudge.seconds;
            connect(b, &QPushButton::clicked, this, [this, seconds] { clocks_.nudgeGameClock(seconds); });
            transport->addWidget(b);
        }
        transport->addStretch(1);
        column->addLayout(transport);

        yellow_ = colorThresholdRow(
            QStringLiteral("Yellow"), [this](bool on) { clocks_.setCountdownWarning(true, on, std::nullopt); },
            [this](double s) { clocks_.setCountdownWarning(true, std::nullopt, s); }, column, this);
        red_ = colorThresholdRow(
            QStringLiteral("Red"), [this](bool on) { clocks_.setCountdownWarning(false, on, std::nullopt); },
            [this](double s) { clocks_.setCountdownWarning(false, std::nullopt, s); }, column, this);

        enable_ = clockCardButton(QStringLiteral("Enable game clock"), QStringLiteral("enableGameClock"), this);
        connect(enable_, &QPushButton::clicked, &clocks_, &Clocks::switchGameClockOn);
        column->addWidget(enable_, 0, Qt::AlignLeft);

        // Clock ticks and clock operations ask the stage to redraw; option edits announce themselves.
        connect(&clocks_, &Clocks::surfacesRefreshRequested, this, &ClockCardView::refresh);
        connect(&document_, &ShowDocument::showOptionsChanged, this, &ClockCardView::refresh);
        refresh();
    }

private:
    void refresh() {
        const ShowOptions& o = document_.showOptions();
        const QString text = QString::fromStdString(clocks_.dsmCountdownDisplay());
        if (readout_->text() != text) readout_->setText(text);
        for (std::size_t i = 0; i < presets_.size(); ++i)
            setTimerPresetOn(presets_[i], timerPresetLit(o.gameClockDurationSec, kTimerPresetMinutes[i]));
        const QString runText = clocks_.gameClock().running() ? QStringLiteral("Pause") : QStringLiteral("Start");
        if (run_->text() != runText) run_->setText(runText);
        run_->setEnabled(o.gameClockEnabled);
        const DsmStageExtras extras = o.dsmExtras.value_or(DsmStageExtras{});
        yellow_.show(extras.wrapYellowOn.value_or(true), extras.wrapYellowSec);
        red_.show(extras.wrapRedOn.value_or(true), extras.wrapRedSec);
        enable_->setVisible(!o.gameClockEnabled);
    }

    Clocks& clocks_;
    ShowDocument& document_;
    QLabel* readout_ = nullptr;
    std::array<QVButton*, kTimerPresetMinutes.size()> presets_{};
    QPushButton* run_ = nullptr;
    ColorThresholdRow yellow_, red_;
    QPushButton* enable_ = nullptr;
};

} // namespace

QWidget* makeClockCard(DsmEditorContext& context, QWidget* parent) { return new ClockCardView(context, parent); }

} // namespace qv
