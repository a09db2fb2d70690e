#include "stacks/MasterMiniStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "engine/AudioEngine.h"
#include "engine/views/RealWaveformView.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/LadderMeters.h"
#include "shell/widgets/VolumeFader.h"
#include "stacks/StepText.h"
#include "store/AppStore.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

/// The waveform on its dark panel with a thin outline.
class WavePanel : public QWidget {
public:
    WavePanel(RealWaveformView* wave, QWidget* parent) : QWidget(parent), wave_(wave) {
        wave_->setParent(this);
        setObjectName("stack-wave-static");
    }

protected:
    void resizeEvent(QResizeEvent*) override { wave_->setGeometry(rect().adjusted(1, 1, -1, -1)); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(QVChrome::border, 0.6), 1));
        p.setBrush(QColor(10, 13, 20));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    RealWaveformView* wave_;
};

} // namespace

MasterMiniStrip::MasterMiniStrip(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName("MasterMiniStrip");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(8);
    wave_ = new RealWaveformView;
    wave_->setColor(QColor(107, 143, 191));
    wave_->setPlayheadColor(QColor(231, 76, 60));
    wave_->setMarkInColor(QColor(43, 182, 115));
    wave_->setMarkOutColor(QColor(224, 82, 82));
    wave_->setContinuous(true);
    wave_->setSmoothEnvelope(false);
    wave_->setOnDoubleClick([this] { store_.media().openWaveformStudio(std::nullopt); });
    row->addWidget(new WavePanel(wave_, this), 1);

    auto* master = new QVBoxLayout;
    master->setSpacing(2);
    master->setContentsMargins(0, 0, 0, 0);
    number_ = new QLabel;
    number_->setObjectName("masterNumber");
    number_->setFont(QVFonts::mono(9, QFont::Bold));
    number_->setAlignment(Qt::AlignCenter);
    number_->setFixedWidth(28);
    number_->setStyleSheet(QString("color: %1;").arg(QVChrome::muted.name()));
    fader_ = new InstrumentVolumeFader;
    fader_->setFixedSize(80, 14);
    connect(fader_, &InstrumentVolumeFader::valueEdited, this,
            [this](double v) { store_.playback().setMasterVolume(float(v)); });
    master->addWidget(number_, 0, Qt::AlignHCenter);
    master->addWidget(fader_, 0, Qt::AlignHCenter);
    row->addLayout(master);

    meters_ = new LiveEngineLadderMeters(store_.engine());
    meters_->setFixedWidth(36);
    row->addWidget(meters_);

    connect(&store_.playback(), &Playback::masterVolumeChanged, this, &MasterMiniStrip::refreshMaster);
    connect(&store_.playback(), &Playback::broadcastPeaksChanged, this, &MasterMiniStrip::refreshWave);
    connect(&store_.playback(), &Playback::tickChanged, this, &MasterMiniStrip::refreshWave);
    connect(&store_.view(), &ViewPrefs::layoutDraggingChanged, this, &MasterMiniStrip::refreshWave);
    connect(&store_.playback(), &Playback::selectedButtonIdChanged, this, [this] {
        if (!store_.view().layoutDragging()) store_.playback().refreshBroadcastWaveform();
    });
    connect(&store_.stacks(), &CueStacks::selectedStackStepIdChanged, this, &MasterMiniStrip::selectionChanged);
    connect(&store_.stacks(), &CueStacks::stackPlayheadChanged, this, &MasterMiniStrip::playheadChanged);
    connect(&store_.engine(), &AudioEngine::voicesChanged, this, [this] {
        const std::size_t n = store_.engine().voices().size();
        if (n == voiceCount_) return;
        voiceCount_ = n;
        if (!store_.view().layoutDragging()) store_.playback().refreshBroadcastWaveform();
        refreshWave();
    });
    voiceCount_ = store_.engine().voices().size();
    refreshMaster();
    refreshWave();
}

QString MasterMiniStrip::masterText() const { return number_->text(); }

void MasterMiniStrip::refreshMaster() {
    const float v = store_.playback().masterVolume();
    number_->setText(QString::number(int(v * 100.0f)));
    fader_->setValue(double(v));
}

void MasterMiniStrip::refreshWave() {
    const auto pad = store_.playback().broadcastWaveButton();
    wave_->setPeaks(store_.playback().broadcastPeaks());
    wave_->setProgress(store_.playback().broadcastWaveProgress());
    wave_->setMarkIn(pad ? pad->markIn : 0.0);
    wave_->setMarkOut(store_.playback().broadcastMarkOut());
    wave_->setCheapMode(store_.view().layoutDragging());
}

void MasterMiniStrip::selectionChanged() {
    if (store_.view().layoutDragging()) return;
    if (const auto& id = store_.stacks().selectedStackStepId())
        if (const auto step = liveStep(store_.stacks().activeStack(), *id); step && step->buttonId)
            store_.playback().setSelectedButtonId(step->buttonId);
    store_.playback().refreshBroadcastWaveform();
}

void MasterMiniStrip::playheadChanged() {
    if (store_.view().layoutDragging()) return;
    const auto stack = store_.stacks().activeStack();
    const auto at = store_.stacks().stackPlayhead();
    if (!stack || at < 0 || at >= std::int64_t(stack->steps.size())) return;
    const auto& step = stack->steps[std::size_t(at)];
    if (!step.buttonId) return;
    store_.playback().setSelectedButtonId(step.buttonId);
    store_.playback().refreshBroadcastWaveform();
}

void MasterMiniStrip::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    store_.playback().refreshBroadcastWaveform();
}

void MasterMiniStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QVChrome::panel, 0.85));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace qv::stacks
