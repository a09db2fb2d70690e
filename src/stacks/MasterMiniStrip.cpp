/*
 * Keeps a waveform, a level and meters in step with playback. Signals lead to two methods that
 * read the store again, refreshMaster() and refreshWave(); refreshBroadcastWaveform() is the
 * separate request to the store, whose new peaks come back through broadcastPeaksChanged. Fader
 * edits leave as commands. While the layout is dragged, the requests made from here on a new
 * selection or voice count are held back and the waveform runs in its cheap mode.
 */
#include "stacks/MasterMiniStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "engine/views/RealWaveformView.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/widgets/LadderMeters.h"
#include "shell/widgets/VolumeFader.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

/// The waveform on its dark panel with a thin outline.
class WavePanel : public RoundedPanel {
public:
    WavePanel(RealWaveformView* wave, QWidget* parent)
        : RoundedPanel(QColor(10, 13, 20), withAlpha(QVChrome::border, 0.6), 4, parent), wave_(wave) {
        // The view is made without a parent, so the panel takes it over here and deletes it with
        // itself.
        wave_->setParent(this);
        setObjectName("stack-wave-static");
    }

protected:
    // No layout places the view. The inset of one pixel keeps the outline visible: a panel of 200
    // by 40 holds a view of 198 by 38.
    void resizeEvent(QResizeEvent*) override { wave_->setGeometry(rect().adjusted(1, 1, -1, -1)); }

private:
    RealWaveformView* wave_;
};

} // namespace

MasterMiniStrip::MasterMiniStrip(Playback& playback, const ViewPrefs& view, MediaOps& media, ViewServices& services,
                                 QWidget* parent)
    : QWidget(parent), playback_(playback), view_(view), media_(media), services_(services) {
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
    wave_->setOnDoubleClick([this] { media_.openWaveformStudio(std::nullopt); });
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
    // The edit only sends the command. The number beside the fader follows when
    // masterVolumeChanged calls refreshMaster().
    connect(fader_, &InstrumentVolumeFader::valueEdited, this,
            [this](double v) { services_.perform(ShowCommand::masterVolume(float(v))); });
    master->addWidget(number_, 0, Qt::AlignHCenter);
    master->addWidget(fader_, 0, Qt::AlignHCenter);
    row->addLayout(master);

    meters_ = new LiveEngineLadderMeters(services_.live());
    meters_->setFixedWidth(36);
    row->addWidget(meters_);

    connect(&playback_.modes(), &TransportModes::masterVolumeChanged, this, &MasterMiniStrip::refreshMaster);
    connect(&playback_.nowPlaying(), &NowPlaying::broadcastPeaksChanged, this, &MasterMiniStrip::refreshWave);
    // The peaks stay the same while a pad plays, but its progress moves, so the tick has to
    // refresh the view as well.
    connect(&playback_, &Playback::tickChanged, this, &MasterMiniStrip::refreshWave);
    connect(&view_, &ViewPrefs::layoutDraggingChanged, this, &MasterMiniStrip::refreshWave);
    connect(&playback_, &Playback::selectedButtonIdChanged, this, [this] {
        if (!view_.layoutDragging()) playback_.nowPlaying().refreshBroadcastWaveform();
    });
    // The selected pad follows the stack's playhead and selected step in the store itself.
    connect(&services_.live(), &LiveSound::voicesChanged, this, [this] {
        // Only a new number of voices matters here: 2 to 3 goes on, 2 to 2 returns. The count is
        // stored before the drag test, so it stays right during a drag.
        const std::size_t n = services_.live().voiceCount();
        if (n == voiceCount_) return;
        voiceCount_ = n;
        if (!view_.layoutDragging()) playback_.nowPlaying().refreshBroadcastWaveform();
        refreshWave();
    });
    // Start from the present count, or the first signal would be compared with 0. The two
    // refreshes fill the widgets, as the signals tell of changes only.
    voiceCount_ = services_.live().voiceCount();
    refreshMaster();
    refreshWave();
}

QString MasterMiniStrip::masterText() const { return number_->text(); }

void MasterMiniStrip::refreshMaster() {
    const float v = playback_.modes().masterVolume();
    // The cast cuts the fraction off: 0.756 shows as 75.
    number_->setText(QString::number(int(v * 100.0f)));
    fader_->setValue(double(v));
}

// Hands the view everything it draws in one go, whichever signal came. With no broadcast pad the
// mark-in falls back to 0, while the mark-out is asked of the store in either case.
void MasterMiniStrip::refreshWave() {
    const auto pad = playback_.nowPlaying().broadcastWaveButton();
    wave_->setPeaks(playback_.nowPlaying().broadcastPeaks());
    wave_->setProgress(playback_.nowPlaying().broadcastWaveProgress());
    wave_->setMarkIn(pad ? pad->markIn : 0.0);
    wave_->setMarkOut(playback_.nowPlaying().broadcastMarkOut());
    wave_->setCheapMode(view_.layoutDragging());
}

void MasterMiniStrip::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show asks for the waveform; hiding the strip and showing it again does not.
    if (shownOnce_) return;
    shownOnce_ = true;
    playback_.nowPlaying().refreshBroadcastWaveform();
}

void MasterMiniStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), withAlpha(QVChrome::panel, 0.85), std::nullopt, 6);
}

} // namespace qv::stacks
