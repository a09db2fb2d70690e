/*
 * Runs the large EQ window on its own copy of a pad. A fader, the EQ switch or a preset changes
 * button_.effects and then goes through changed(), which reports the copy, redraws the controls
 * and asks for the live push. The analyser takes a separate path: setRtaOn() drives the engine and
 * its own hook, since that flag is not part of the pad. When the window closes, done() settles the
 * analyser and hands the copy back a last time.
 */
#include "editors/eq/EQStudioView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/eq/EQBandArea.h"
#include "editors/eq/EQBands.h"
#include "editors/eq/EQControls.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

const QColor kSheetBackground(18, 23, 34);

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

EQStudioView::EQStudioView(const SoundButton& workingCopy, bool rtaOn, EQEditorStore store,
                           Hooks hooks, QWidget* parent)
    : EQStudioView(workingCopy, rtaOn, store, std::move(hooks), Bands{eqBandLabels(), kEQBands}, parent) {}

EQStudioView::EQStudioView(const SoundButton& workingCopy, bool rtaOn, EQEditorStore store,
                           Hooks hooks, Bands bands, QWidget* parent)
    : QDialog(parent), button_(workingCopy), rtaOn_(rtaOn), store_(store), hooks_(std::move(hooks)),
      bands_(std::move(bands)) {
    // A larger request is cut to kEQBands before the columns are laid out, so a count of 20 shows
    // 15 and a count of 10 stays 10.
    bands_.count = std::min(bands_.count, kEQBands);
    setObjectName(QStringLiteral("eqStudio"));
    setWindowTitle(QStringLiteral("Equalizer"));
    setMinimumSize(kMinimumSize);
    resize(kSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildPresets());
    column->addStretch(1);
    column->addWidget(buildBandArea());

    // What the studio starts from: fifteen bands, and the analyser as the opener set it.
    const auto bandsBefore = button_.effects.eq.size();
    button_.effects.normalizeEQBandCount();
    // This hook runs while the constructor is still working, so the opener has no pointer to the
    // studio yet. A list that already had the right length is not reported.
    if (button_.effects.eq.size() != bandsBefore && hooks_.onChange) hooks_.onChange(button_);
    store_.playback.setAnalyserOn(rtaOn_);
    // Reads the switches and area_, so it has to come after the build calls.
    refresh();
}

QWidget* EQStudioView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 0);
    row->setSpacing(14);
    row->addWidget(ShellStyle::label(QStringLiteral("Equalizer · 15-band"), QVFonts::system(16, QFont::DemiBold),
                                     toQColor(QVColor::text), header));
    row->addStretch(1);

    eqSwitch_ = qv::eqSwitch(QStringLiteral("EQ"), QStringLiteral("eqStudioEQ"), 13, row, header);
    // clicked fires for the operator's press but not for setChecked(), so refresh() cannot loop
    // back into an edit.
    connect(eqSwitch_, &QAbstractButton::clicked, this, [this](bool on) { setEQEnabled(on); });

    rtaSwitch_ = qv::eqSwitch(QStringLiteral("RTA"), QStringLiteral("eqStudioRTA"), 13, row, header);
    rtaSwitch_->setToolTip(QStringLiteral("Real-time analyzer — off by default. Light CPU when on."));
    connect(rtaSwitch_, &QAbstractButton::clicked, this, [this](bool on) { setRtaOn(on); });

    done_ = new QVButton(QStringLiteral("Done"), header);
    done_->setObjectName(QStringLiteral("eqStudioDone"));
    done_->setLabelFont(QVFonts::system(13, QFont::DemiBold));
    done_->setLook({Qt::black, QVChrome::accent, Qt::transparent, 6});
    done_->setPadding({14, 5, 14, 5});
    done_->setPressScale(0.96);
    connect(done_, &QVButton::clicked, this, &QDialog::accept);
    row->addWidget(done_);
    return header;
}

QWidget* EQStudioView::buildPresets() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(ShellStyle::label(QStringLiteral("Presets"), QVFonts::system(11, QFont::DemiBold),
                                     toQColor(QVColor::muted), strip));
    for (const EQPreset& preset : eqStudioPresets()) {
        QVButton* b = eqPresetButton(qs(preset.name), 11, {10, 5, 10, 5}, strip);
        // The lambda and presets_ keep a view, not a copy, so the characters behind the preset
        // names must outlive this window.
        const std::string_view name = preset.name;
        connect(b, &QVButton::clicked, this, [this, name] { applyNamed(name); });
        presets_.emplace_back(name, b);
        row->addWidget(b);
    }
    row->addStretch(1);
    return strip;
}

QWidget* EQStudioView::buildBandArea() {
    area_ = new EQBandArea(store_.live, EQBandArea::studioLayout(bands_.count), bands_.freqs,
                           [this](std::size_t i, double db) { writeBand(i, db); }, this);
    return area_;
}

EQBandColumn& EQStudioView::column(std::size_t i) const { return area_->column(i); }
std::size_t EQStudioView::columnCount() const { return area_->columnCount(); }
CueEQRTABars& EQStudioView::analyserBars() const { return area_->bars(); }

// Returns null for a name that has no button in the strip.
QVButton* EQStudioView::presetButton(std::string_view name) const {
    for (const auto& [n, b] : presets_)
        if (n == name) return b;
    return nullptr;
}

void EQStudioView::writeBand(std::size_t i, double db) {
    writeEQBand(button_.effects, i, db);
    changed();
}

void EQStudioView::setEQEnabled(bool on) {
    button_.effects.eqEnabled = on;
    changed();
}

void EQStudioView::applyNamed(std::string_view name) {
    applyNamedEQ(button_.effects, name, eqStudioPresets(), bands_.count);
    changed();
}

// Calls neither onChange nor onLivePush, because the pad's data stays as it was.
void EQStudioView::setRtaOn(bool on) {
    rtaOn_ = on;
    store_.playback.setAnalyserOn(on);
    if (hooks_.onRtaChange) hooks_.onRtaChange(on);
    refresh();
}

// Every edit of the studio is audible: the copy goes back to the opener, then to the sounding voices.
void EQStudioView::changed() {
    if (hooks_.onChange) hooks_.onChange(button_);
    // Redraws all the controls, not just the one touched, because a preset can move many faders
    // and "Flat" flips the EQ switch too.
    refresh();
    if (hooks_.onLivePush) hooks_.onLivePush(button_);
}

void EQStudioView::refresh() { EQShownState{eqSwitch_, rtaSwitch_, area_}.show(button_.effects, rtaOn_); }

void EQStudioView::done(int result) {
    QDialog::done(result);
    // accept(), reject() and a direct call all arrive here, and a second arrival stops at this
    // test. The flag is set before the hooks run, so a hook that closes the window again cannot
    // report twice.
    if (closed_) return;
    closed_ = true;
    // With the stored default off, the engine is stopped, and if rtaOn_ was true it becomes false
    // with one onRtaChange(false) to the opener. With the default on, the analyser stays as the
    // operator left it.
    if (!store_.view.rtaDefaultOn()) {
        store_.playback.setAnalyserOn(false);
        if (rtaOn_) {
            rtaOn_ = false;
            if (hooks_.onRtaChange) hooks_.onRtaChange(false);
            refresh();
        }
    }
    // Last: the opener may delete the studio from here.
    if (hooks_.onClose) hooks_.onClose(button_);
}

void EQStudioView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kSheetBackground);
}

} // namespace qv
