/*
 * Combines a fader child with two texts that the column paints itself. A gesture goes from the
 * fader to the write handler, and the gain returns through setGain, which moves the fader and
 * renews the readout. Text heights are measured once in the constructor and then serve the layout,
 * the size hint and the paint rectangles alike.
 */
#include "editors/eq/EQBandColumn.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/eq/EQBands.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/ProfessionalFader.h"

namespace qv {

namespace {

// The fader's ends in dB. setGain does not clamp to them, so the readout tells the stored gain
// even beyond this range.
constexpr double kGainLo = -12;
constexpr double kGainHi = 12;
constexpr double kLeastLabelScale = 0.6;

} // namespace

EQBandColumn::EQBandColumn(const QString& label, const Style& style, QWidget* parent)
    : QWidget(parent), style_(style), label_(label), readoutFont_(QVFonts::mono(style.readoutPt, QFont::DemiBold)),
      labelFont_(QVFonts::system(style.labelPt, QFont::Medium)) {
    setAttribute(Qt::WA_TranslucentBackground);
    readoutH_ = QFontMetrics(readoutFont_).height();
    labelH_ = QFontMetrics(labelFont_).height();

    ProfessionalFader::Config config;
    config.lo = kGainLo;
    config.hi = kGainHi;
    config.height = style.faderHeight;
    fader_ = new ProfessionalFader(config, this);

    // The readout and the label are painted by the column into the room kept above and below the fader.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.spacing);
    layout->addSpacing(readoutH_);
    layout->addWidget(fader_, 0, Qt::AlignHCenter);
    layout->addSpacing(labelH_);
    // Fills the still empty readout with "+0" until the caller supplies the real gain.
    setGain(0);
}

void EQBandColumn::setWriteHandler(std::function<void(double)> onWrite) { fader_->setCommitHandler(std::move(onWrite)); }

void EQBandColumn::setGain(double db) {
    fader_->adopt(db);
    const QString text = QString::fromStdString(eqGainText(db));
    const bool highlighted = eqGainHighlighted(db);
    // The fader has already taken the exact value; the text is repainted just when it would look
    // different. Going from 3.1 to 3.4 keeps "+3", while 0.04 to 0.06 keeps "+0" but turns the
    // highlight on, hence both tests.
    if (text == readout_ && highlighted == highlighted_) return;
    readout_ = text;
    highlighted_ = highlighted;
    update(readoutRect());
}

QSize EQBandColumn::sizeHint() const {
    const int h = readoutH_ + labelH_ + int(style_.faderHeight) + 2 * style_.spacing;
    // The studio's height is 280 + 2 * 4 = 288 plus the two text heights. The width leaves room
    // for the label at full size.
    return {std::max(ProfessionalFader::kWidth, QFontMetrics(labelFont_).horizontalAdvance(label_)), h};
}

// The label does not count here, so a column may become narrower than its text; shrinkLabel is
// meant for that case.
QSize EQBandColumn::minimumSizeHint() const { return {ProfessionalFader::kWidth, sizeHint().height()}; }

QRect EQBandColumn::readoutRect() const { return {0, 0, width(), readoutH_}; }

QRect EQBandColumn::labelRect() const { return {0, height() - labelH_, width(), labelH_}; }

void EQBandColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(readoutFont_);
    p.setPen(toQColor(highlighted_ ? QVColor::footerChip : QVColor::muted));
    p.drawText(readoutRect(), Qt::AlignHCenter | Qt::AlignVCenter, readout_);

    // Fitted at paint time because the available width changes with the column.
    p.setFont(style_.shrinkLabel ? QVFonts::fitted(labelFont_, label_, width(), kLeastLabelScale) : labelFont_);
    p.setPen(toQColor(QVColor::muted));
    p.drawText(labelRect(), Qt::AlignHCenter | Qt::AlignVCenter, label_);
}

} // namespace qv
