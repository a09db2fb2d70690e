/*
 * Shows one channel's EQ and carries the user's changes back to the session. Each band control
 * keeps two values, the last settled gain and an optional drag position, so a session update
 * cannot overwrite a fader in use. Band moves go to the preview while dragging and to the session
 * on release, whereas gain moves go to the session's track updates in both cases. The on/off
 * switch changes its look first and hands the new state over later, with the shown state and the
 * last seen session state compared to decide whether anything needs writing. Session changes come
 * back through follow(), which refreshes all the controls.
 */
#include "audio_editor/views/MiniDawEqPage.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawTrackUpdates.h"
#include "audio_editor/views/EditorGrabSlider.h"
#include "model/audio_editor/MiniDawTrackEdit.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/core/MiniDawPreview.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString eqLabelText(std::string_view text) { return QString::fromUtf8(text.data(), int(text.size())); }

// The button takes no keyboard focus, so clicking a preset leaves the focus where it was. The
// object name carries the preset's name, which makes each button findable by it.
QVButton* makePresetButton(const QString& name, QWidget* parent) {
    auto* b = new QVButton(name, parent);
    b->setObjectName(QStringLiteral("eqPreset ") + name);
    b->setLabelFont(QVFonts::system(10, QFont::DemiBold));
    b->setLook({toQColor(QVColor::text), toQColor(QVColor::panelElevated), toQColor(QVColor::border), 4});
    b->setPadding({7, 2, 7, 2});
    b->setFocusPolicy(Qt::NoFocus);
    b->setPressScale(0.96);
    return b;
}

} // namespace

// ---- EQBandControl

EQBandControl::EQBandControl(const QString& hz, double value, std::function<void(double)> onLive,
                             std::function<void(double)> onCommit, QWidget* parent)
    : QWidget(parent), held_(value), onLive_(std::move(onLive)), onCommit_(std::move(onCommit)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ProfessionalFader::Config config;
    config.lo = MiniDawEQ::minGainDB;
    config.hi = MiniDawEQ::maxGainDB;
    config.height = kHeight;
    config.fillsBounds = true;
    config.trackInsetTop = kInset;
    config.trackInsetBottom = kInset;
    fader_ = new ProfessionalFader(config, this);
    fader_->adopt(held_);
    // Setting drag_ first makes shownValue() return the moving position, and setValue() ignores
    // session values until the commit handler clears it.
    fader_->setLiveHandler([this](double v) {
        drag_ = v;
        showValue();
        if (onLive_) onLive_(v);
    });
    // The released value becomes the held one and the drag ends before onCommit_ runs. If the
    // callback leads straight back to setValue(), the control is already settled on v and does not
    // jump to the old gain.
    fader_->setCommitHandler([this](double v) {
        held_ = v;
        drag_.reset();
        showValue();
        if (onCommit_) onCommit_(v);
    });
    readout_ = themed::makeLabel(QString(), QVFonts::mono(8, QFont::DemiBold), toQColor(QVColor::muted), this);
    readout_->setAlignment(Qt::AlignCenter);
    // The readout and the frequency label lie over the fader, so they let the mouse through and a
    // press on them still reaches it.
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_ = themed::makeLabel(hz, QVFonts::system(8, QFont::Medium), toQColor(QVColor::muted), this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Narrower than a fader's usual width on a narrow window, but never narrower than its frequency.
    setMinimumWidth(std::min(ProfessionalFader::kWidth, label_->fontMetrics().horizontalAdvance(hz) + 2));
    showValue();
}

// The fader fills the whole control and the two texts sit in its track insets. At height 120 and
// inset 14, the readout covers y 0 to 12 and the frequency y 108 to 120, each 2 pixels clear of
// the track. Raising them keeps the fader from painting over them.
void EQBandControl::resizeEvent(QResizeEvent*) {
    fader_->setGeometry(rect());
    readout_->setGeometry(0, 0, width(), kInset - 2);
    label_->setGeometry(0, height() - kInset + 2, width(), kInset - 2);
    readout_->raise();
    label_->raise();
}

// Differences up to 0.05 dB are dropped: with 3.00 held, 3.04 changes nothing while 3.10 is taken
// over. The fader is given the held value in either case, so it agrees with the readout once no
// drag runs.
void EQBandControl::setValue(double value) {
    if (!drag_ && std::abs(value - held_) > 0.05) {
        held_ = value;
        showValue();
    }
    fader_->adopt(held_);
}

// Needs readout_ to exist, so the constructor calls it last. The text is highlighted only when the
// gain is more than 0.05 dB from zero, in either direction.
void EQBandControl::showValue() {
    const double v = shownValue();
    readout_->setText(QString::fromStdString(MiniDawTrackEdit::eqBandText(v)));
    themed::setLabelColor(readout_, toQColor(std::abs(v) > 0.05 ? QVColor::footerChip : QVColor::muted));
}

// ---- MiniDawEqPage

MiniDawEqPage::MiniDawEqPage(MiniDawEditorState& state, int trackIndex, QWidget* parent)
    : QWidget(parent), state_(state), trackIndex_(trackIndex) {
    // An index outside the session's tracks shows a default track instead of reading past the end.
    const bool valid = trackIndex_ >= 0 && trackIndex_ < int(state_.session().tracks.size());
    const MiniDawTrack track = valid ? state_.session().tracks[std::size_t(trackIndex_)] : MiniDawTrack{};
    // Both flags start equal, so the showOn() call at the end of the constructor only sets the
    // look and requests no write to the session.
    on_ = modelEnabled_ = track.eq.enabled;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    switch_ = new InstantSwitch(this);
    switch_->setOn(on_);
    switch_->setHandler([this](bool on) { showOn(on); });
    header->addWidget(switch_);
    header->addWidget(themed::makeLabel(QStringLiteral("EQ"), QVFonts::system(11, QFont::DemiBold),
                                        toQColor(QVColor::text), this));
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        const QString name = eqLabelText(MiniDawTrackEdit::eqPresetNames[i]);
        presets_[i] = makePresetButton(name, this);
        // The name is captured by value because the loop variable is gone by the time of a click.
        // The faders are not touched here; they move when the session reports its change to
        // follow().
        connect(presets_[i], &QAbstractButton::clicked, this, [this, name] {
            MiniDawTrackUpdates::of(state_).applyEQPreset(name.toStdString(), trackIndex_);
        });
        header->addWidget(presets_[i]);
    }
    header->addStretch(1);
    header->addSpacing(6);
    gainRow_ = new QWidget(this);
    auto* gainLine = new QHBoxLayout(gainRow_);
    gainLine->setContentsMargins(0, 0, 0, 0);
    gainLine->setSpacing(6);
    gainLine->addWidget(themed::makeLabel(QStringLiteral("Gain"), QVFonts::system(10, QFont::DemiBold),
                                          toQColor(QVColor::muted), gainRow_));
    gain_ = new EditorGrabSlider(MiniDawTrackEdit::channelGainMinDB, MiniDawTrackEdit::channelGainMaxDB, gainRow_);
    // Full length where the line has room; it gives way before the dynamics beside the EQ are cut.
    gain_->setMinimumWidth(80);
    gain_->setMaximumWidth(140);
    gain_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gain_->adopt(track.channelGainDB);
    // One handler serves both moving and releasing, so unlike the bands the gain reaches the track
    // updates throughout the drag.
    const auto setGain = [this](double dB) { MiniDawTrackUpdates::of(state_).setChannelGainQuiet(trackIndex_, dB); };
    gain_->setLiveHandler(setGain);
    gain_->setCommitHandler(setGain);
    gainLine->addWidget(gain_);
    gainReadout_ =
        themed::makeLabel(QString(), QVFonts::mono(10, QFont::DemiBold), toQColor(QVColor::muted), gainRow_);
    // Room for the widest reading in the mono font this system has.
    const int widest = gainReadout_->fontMetrics().horizontalAdvance(QStringLiteral("+12.0 dB")) + 2;
    // A fixed width keeps the slider from shifting as the number of digits changes; 40 pixels is
    // the floor for narrow fonts.
    gainReadout_->setFixedWidth(std::max(40, widest));
    gainReadout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gainLine->addWidget(gainReadout_);
    header->addWidget(gainRow_);
    column->addLayout(header);

    bandRow_ = new QWidget(this);
    auto* bands = new QHBoxLayout(bandRow_);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(2);
    for (int i = 0; i < MiniDawConstants::eqBandCount; ++i) {
        // Each control captures its own index i, which ties its callbacks to the same band that
        // follow() later reads for it.
        bands_[std::size_t(i)] = new EQBandControl(
            eqLabelText(MiniDawConstants::eqFreqLabels[std::size_t(i)]), MiniDawTrackEdit::eqBandGain(track.eq, i),
            [this, i](double v) { bandLive(i, v); }, [this, i](double v) { bandCommit(i, v); }, bandRow_);
        bands->addWidget(bands_[std::size_t(i)], 1, Qt::AlignBottom);
    }
    // The row takes ownership of the effect, so bandFade_ is only a borrowed pointer that lives as
    // long as the row.
    bandFade_ = new QGraphicsOpacityEffect(bandRow_);
    bandRow_->setGraphicsEffect(bandFade_);
    column->addWidget(bandRow_);
    column->addStretch(1);

    showOn(on_);
    // Fills the gain readout, which was created empty. The connection comes after this, when all
    // the widgets follow() uses exist.
    follow();
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawEqPage::follow);
}

double MiniDawEqPage::bandRowOpacity() const { return bandFade_->opacity(); }

// Serves both the user's click and follow(). A click makes on_ differ from modelEnabled_ and so
// requests the hand-over; follow() updates modelEnabled_ first, so the same call then stops at the
// comparison and writes nothing back.
void MiniDawEqPage::showOn(bool on) {
    on_ = on;
    switch_->setOn(on_);
    bandFade_->setOpacity(on_ ? 1.0 : kOffOpacity);
    // Only a dimmed row goes through the effect, so a lit one repaints just the band that moved.
    bandFade_->setEnabled(!on_);
    // While the EQ is off, the attribute covers the row's children too, so the band faders cannot
    // be dragged.
    bandRow_->setAttribute(Qt::WA_TransparentForMouseEvents, !on_);
    if (on_ == modelEnabled_) return;
    // The dimming shows first; the session hears it on the next turn, as it is shown then.
    handOver_.request();
}

// Compares again because the switch may have moved since the request: off and on again within one
// turn leaves nothing to write. modelEnabled_ is not set here; it moves in follow() when the
// session reports the change.
void MiniDawEqPage::handOverEngaged() {
    if (on_ == modelEnabled_) return;
    const bool on = on_;
    MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, false, false,
                                                [on](MiniDawTrack& t) { t.eq.enabled = on; });
}

void MiniDawEqPage::follow() {
    // The track list can have shrunk since the page was built; the page then keeps its last
    // values.
    if (trackIndex_ < 0 || trackIndex_ >= int(state_.session().tracks.size())) return;
    const MiniDawTrack& track = state_.session().tracks[std::size_t(trackIndex_)];
    // The session is compared with its own last seen state, not with the switch. If the user has
    // just switched off and an unrelated change arrives before the hand-over, the session still
    // says on, as before, and the click is not undone.
    if (track.eq.enabled != modelEnabled_) {
        modelEnabled_ = track.eq.enabled;
        if (on_ != modelEnabled_) showOn(modelEnabled_);
    }
    for (int i = 0; i < MiniDawConstants::eqBandCount; ++i)
        bands_[std::size_t(i)]->setValue(MiniDawTrackEdit::eqBandGain(track.eq, i));
    gain_->adopt(track.channelGainDB);
    gainReadout_->setText(QString::fromStdString(MiniDawTrackEdit::levelText(track.channelGainDB)));
}

void MiniDawEqPage::bandLive(int band, double value) {
    if (trackIndex_ < 0 || trackIndex_ >= int(state_.session().tracks.size())) return;
    // Heard at once; the session is written once, on release.
    MiniDawEQ eq = state_.session().tracks[std::size_t(trackIndex_)].eq;
    // Starting from a copy of the session's EQ means the preview hears the stored gains for the
    // other bands and the drag position for this one.
    MiniDawTrackEdit::setEqBand(eq, band, value);
    state_.preview().setTrackEQ(trackIndex_, eq);
}

// Only this band is changed in the track passed to the edit, so the other bands keep whatever the
// session holds at that moment.
void MiniDawEqPage::bandCommit(int band, double value) {
    MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, false, true, [band, value](MiniDawTrack& t) {
        MiniDawTrackEdit::setEqBand(t.eq, band, value);
    });
}

} // namespace qv::audioeditor
