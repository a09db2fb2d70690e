/*
 * Turns the stack's state into a painted standby line and two button clicks into store commands.
 * StandbyReadout keeps no copy of what it shows: a signal from the stacks or the document only
 * schedules a repaint, and the paint reads the store afresh. GoStrip owns the buttons and the
 * readout through Qt's parenting and sends both clicks through ViewServices::press, so it never
 * touches the stack itself.
 */
#include "stacks/GoStrip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "stacks/StacksMenus.h"
#include "stacks/StepText.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

StandbyReadout::StandbyReadout(const CueStacks& stacks, const ShowDocument& document, QWidget* parent)
    : QWidget(parent), stacks_(stacks) {
    setObjectName("StandbyReadout");
    for (auto signal : {&CueStacks::stackPlayheadChanged, &CueStacks::stackRunningChanged,
                        &CueStacks::stackShowModeChanged, &CueStacks::activeStackIdChanged})
        connect(&stacks_, signal, this, qOverload<>(&QWidget::update));
    // A step's number or title can be edited while the playhead stands still, so a change of the
    // show must repaint too. The document is used for this signal only and not kept.
    connect(&document, &ShowDocument::showChanged, this, qOverload<>(&QWidget::update));
}

// paintEvent() draws its badges from the same two flags without calling this, so a badge added
// here has to be added there, in the same order.
QStringList StandbyReadout::badges() const {
    QStringList out{"STANDBY"};
    if (stacks_.stackRunning()) out << "RUNNING";
    if (stacks_.stackShowMode()) out << "SHOW";
    return out;
}

QString StandbyReadout::text() const {
    return QString::fromStdString(standbyText(stacks_.activeStack(), stacks_.stackPlayhead()));
}

void StandbyReadout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    double x = 0;
    // STANDBY badge.
    const QFont badgeFont = QVFonts::system(10, QFont::Black);
    const QFontMetricsF bfm(badgeFont);
    // The padding is 7 pixels left and right and 3 above and below: a word 50 wide gives a badge
    // of 64, and the next item starts at 72.
    const double bw = bfm.horizontalAdvance("STANDBY") + 14, bh = bfm.height() + 6;
    p.setPen(Qt::NoPen);
    p.setBrush(QVChrome::play);
    p.drawRoundedRect(QRectF(x, mid - bh / 2, bw, bh), 3, 3);
    p.setFont(badgeFont);
    p.setPen(QVChrome::bg);
    p.drawText(QRectF(x, mid - bh / 2, bw, bh), Qt::AlignCenter, "STANDBY");
    x += bw + 8;
    const QFont tagFont = QVFonts::system(10, QFont::Bold);
    // Moves x past what it drew, so a tag that is left out leaves no gap before the step's text.
    const auto tag = [&](const QString& t, const QColor& c) {
        p.setFont(tagFont);
        p.setPen(c);
        const double w = QFontMetricsF(tagFont).horizontalAdvance(t);
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, t);
        x += w + 8;
    };
    if (stacks_.stackRunning()) tag("RUNNING", QVChrome::play);
    if (stacks_.stackShowMode()) tag("SHOW", QVChrome::warn);
    const auto stack = stacks_.activeStack();
    // The playhead may stand behind the last step: with 3 steps, 2 is a standby step and 3 is not.
    // The text is then smaller and muted.
    const bool standing = stack && stacks_.stackPlayhead() < std::int64_t(stack->steps.size()) && !stack->steps.empty();
    p.setFont(QVFonts::system(standing ? 14 : 13, QFont::DemiBold));
    p.setPen(standing ? QVChrome::text : QVChrome::muted);
    // In a narrow strip the badges can use up the width. With x at 180 and a width of 150 the room
    // is 0, not -30.
    const QRectF r(x, 0, std::max(0.0, width() - x), height());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, r.width()));
}

GoStrip::GoStrip(Playback& playback, const CueStacks& stacks, const ShowDocument& document, ViewServices& services,
                 QWidget* parent)
    : QWidget(parent), playback_(playback), services_(services) {
    setObjectName("GoStrip");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(14);
    go_ = new QVButton("GO");
    go_->setObjectName("go");
    go_->setLabelFont(QVFonts::system(19, QFont::Bold));
    go_->setLook({Qt::white, QVChrome::play, withAlpha(Qt::white, 0.2), 9});
    go_->setFixedFrame({68, 44});
    go_->setPressScale(0.97);
    go_->setToolTip("Space / Enter = GO · ↑↓ keyboard = choose standby");
    // A click must not move the keyboard focus to the button, since Space and Return belong to the
    // stack. CLEAR does the same.
    go_->setFocusPolicy(Qt::NoFocus);
    // While a MIDI learn waits, GO and CLEAR are chosen to learn (ViewServices::press).
    connect(go_, &QVButton::clicked, this, [this] { services_.press(ShowCommand::of(ShowCommand::Kind::stackGo)); });
    clear_ = new QVButton("CLEAR");
    clear_->setObjectName("clear");
    clear_->setLabelFont(QVFonts::system(13, QFont::Bold));
    clear_->setLook({Qt::white, withAlpha(QVChrome::danger, 0.92), withAlpha(Qt::white, 0.16), 9});
    clear_->setFixedFrame({72, 44});
    clear_->setPressScale(0.97);
    clear_->setToolTip("Clear view — fade stop all audio and cancel auto-GO timers (playhead stays)");
    clear_->setFocusPolicy(Qt::NoFocus);
    connect(clear_, &QVButton::clicked, this, [this] { services_.press(ShowCommand::of(ShowCommand::Kind::clear)); });
    readout_ = new StandbyReadout(stacks, document);
    row->addWidget(go_);
    row->addWidget(clear_);
    row->addWidget(readout_, 1);
    // The 44 pixel buttons plus the margins of 8 above and below.
    setFixedHeight(60);
}

void GoStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::panel);
}

void GoStrip::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    playback_.nowPlaying().refreshBroadcastWaveform();
    // No text field keeps the keyboard: Space, Return and the arrows act on the stack.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
}

} // namespace qv::stacks
