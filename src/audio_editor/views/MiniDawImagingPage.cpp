/*
 * Shows and edits the pan and imaging values of one channel, named by an index that is fixed when
 * the page is built. Mode, toggles and pan go to the session through MiniDawTrackUpdates. The
 * other sliders first send a changed copy of the imaging to the preview while they are dragged,
 * and write to the session on commit. In the other direction sessionChanged runs follow(), which
 * sets the controls from the stored track, so undo or an edit made elsewhere shows here as well.
 */
#include "audio_editor/views/MiniDawImagingPage.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawTrackUpdates.h"
#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/InstantControls.h"
#include "audio_editor/views/LiveParamSlider.h"
#include "audio_editor/views/MiniDawBarWidgets.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "store/core/MiniDawPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace qv::audioeditor {

namespace {

const QColor kLeftLetter{31, 169, 122};
const QColor kRightLetter{217, 75, 92};

// The fixed width makes the controls of the Mode and Pan rows start at the same x.
QLabel* imagingRowTitle(const QString& text, QWidget* parent) {
    auto* label = themed::makeLabel(text, QVFonts::system(11, QFont::DemiBold), toQColor(QVColor::muted), parent);
    label->setFixedWidth(40);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* imagingSideLetter(const QString& text, const QColor& color, QWidget* parent) {
    return themed::makeLabel(text, QVFonts::system(10, QFont::Bold), color, parent);
}

// Every stored value stays inside the range its control offers.
void storeWidth(MiniDawImaging& m, double percent) { m.width = ImagingRange::width.clamp(percent / 100, 1.0); }
// These setters are plain functions without captures, so slider() and toggle() can take them as
// pointers and copy them into their handlers. Each changes one field and leaves the rest of the
// imaging as it was.
void storeDelay(MiniDawImaging& m, double ms) { m.delayMs = ImagingRange::delayMs.clamp(ms, 0.0); }
void storeGainL(MiniDawImaging& m, double g) { m.gainL = ImagingRange::gain.clamp(g, 1.0); }
void storeGainR(MiniDawImaging& m, double g) { m.gainR = ImagingRange::gain.clamp(g, 1.0); }
void storeMuteL(MiniDawImaging& m, bool on) { m.muteL = on; }
void storeMuteR(MiniDawImaging& m, bool on) { m.muteR = on; }
void storePhaseL(MiniDawImaging& m, bool on) { m.invertPhaseL = on; }
void storePhaseR(MiniDawImaging& m, bool on) { m.invertPhaseR = on; }

} // namespace

// Pan runs from -1 to 1 and is shown in percent: -0.25 gives "L25", 0.5 gives "R50", and 0.019 is
// still "C" while 0.02 is "R2". The test is written as a negated >= so that NaN, which fails every
// comparison, also ends up as "C".
QString MiniDawImagingPage::panLabel(double pan) {
    if (!(std::abs(pan) >= 0.02)) return QStringLiteral("C");
    return pan < 0 ? QString::asprintf("L%.0f", std::abs(pan) * 100) : QString::asprintf("R%.0f", pan * 100);
}

MiniDawImagingPage::MiniDawImagingPage(MiniDawEditorState& state, int trackIndex, QWidget* parent)
    : QWidget(parent), state_(state), trackIndex_(trackIndex) {
    // A copy, with default values when the index is out of range, so the controls can be built
    // either way. It is gone after the constructor; handlers must look the track up again by its
    // index.
    const MiniDawTrack track = valid() ? state_.session().tracks[std::size_t(trackIndex_)] : MiniDawTrack{};
    const MiniDawImaging& im = track.imaging;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(6);
    modeRow->addWidget(imagingRowTitle(QStringLiteral("Mode"), this));
    mode_ = new InstantMode(
        im.channelMode,
        [this](ChannelMode mode) {
            MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, false, false,
                                                        [mode](MiniDawTrack& t) { t.imaging.channelMode = mode; });
        },
        this);
    modeRow->addWidget(mode_);
    modeRow->addStretch(1);
    column->addLayout(modeRow);

    auto* panRow = new QHBoxLayout;
    panRow->setSpacing(6);
    panRow->addWidget(imagingRowTitle(QStringLiteral("Pan"), this));
    panRow->addWidget(imagingSideLetter(QStringLiteral("L"), kLeftLetter, this));
    pan_ = new EditorGrabSlider(-1, 1, this);
    pan_->adopt(track.pan);
    // Both handlers store the value, so pan reaches the session on every step of a drag, unlike
    // the sliders made by slider().
    pan_->setLiveHandler([this](double v) { setPan(v); });
    pan_->setCommitHandler([this](double v) { setPan(v); });
    panRow->addWidget(pan_, 1);
    panRow->addWidget(imagingSideLetter(QStringLiteral("R"), kRightLetter, this));
    // setPan() doesn't touch this label. follow() rewrites it, so it shows the pan that was stored
    // rather than the slider's position.
    panReadout_ = themed::makeLabel(panLabel(track.pan), QVFonts::mono(11, QFont::Bold), toQColor(QVColor::text), this);
    panReadout_->setFixedWidth(36);
    panReadout_->setAlignment(Qt::AlignCenter);
    panRow->addWidget(panReadout_);
    centre_ = makeBarButton(QStringLiteral("C"), "", BarButtonSize::mini, QStringLiteral("Pan to centre"), this);
    connect(centre_, &QPushButton::clicked, this, [this] { setPan(0); });
    panRow->addWidget(centre_);
    column->addLayout(panRow);

    auto* spread = new QHBoxLayout;
    spread->setSpacing(12);
    // The slider counts in percent while the session stores a factor: 1.5 is shown as 150 %, and
    // storeWidth() divides by 100 again. follow() has to multiply in the same way.
    width_ = slider(QStringLiteral("Width"), im.width * 100, 0, 200, "%.0f%%", storeWidth);
    // The plus in the format prints a sign for positive delays too, so 12.5 reads "+12.5 ms" and
    // can't be mistaken for its opposite.
    delay_ = slider(QStringLiteral("Delay"), im.delayMs, -30, 30, "%+.1f ms", storeDelay);
    spread->addWidget(width_, 1);
    spread->addWidget(delay_, 1);
    column->addLayout(spread);

    auto* sides = new QHBoxLayout;
    sides->setSpacing(14);
    // Stacks one side's controls. The equal stretch gives the left and the right side the same
    // width.
    const auto side = [&](LiveParamSlider* gain, InstantBool* mute, InstantBool* phase) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(3);
        stack->addWidget(gain);
        stack->addWidget(mute, 0, Qt::AlignLeft);
        stack->addWidget(phase, 0, Qt::AlignLeft);
        sides->addLayout(stack, 1);
    };
    gainL_ = slider(QStringLiteral("L gain"), im.gainL, 0, 2, "%.2f", storeGainL);
    muteL_ = toggle(QStringLiteral("Mute L"), im.muteL, storeMuteL);
    phaseL_ = toggle(QStringLiteral("\u2205 Phase L"), im.invertPhaseL, storePhaseL);
    gainR_ = slider(QStringLiteral("R gain"), im.gainR, 0, 2, "%.2f", storeGainR);
    muteR_ = toggle(QStringLiteral("Mute R"), im.muteR, storeMuteR);
    phaseR_ = toggle(QStringLiteral("\u2205 Phase R"), im.invertPhaseR, storePhaseR);
    side(gainL_, muteL_, phaseL_);
    side(gainR_, muteR_, phaseR_);
    sides->setAlignment(Qt::AlignTop);
    column->addLayout(sides);
    column->addStretch(1);

    // The page's own writes come back this way too, so the controls settle on the values as
    // stored, after clamping.
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawImagingPage::follow);
}

// The index never changes but the session's track list can, so this is asked at each use and not
// just once.
bool MiniDawImagingPage::valid() const { return trackIndex_ >= 0 && trackIndex_ < int(state_.session().tracks.size()); }

// Both handlers use the same setter, so the value heard during a drag and the value stored at the
// end are clamped alike. The live one works on a copy of the stored imaging and sends the whole
// struct, with the fields that aren't being dragged taken from the session. The commit runs the
// setter on the track itself and so leaves its other fields alone.
LiveParamSlider* MiniDawImagingPage::slider(const QString& title, double value, double lo, double hi,
                                            const char* format, Setter set) {
    // Heard live through the preview; the session is written once, on release.
    const auto live = [this, set](double v) {
        if (!valid()) return;
        MiniDawImaging imaging = state_.session().tracks[std::size_t(trackIndex_)].imaging;
        set(imaging, v);
        state_.preview().setTrackImaging(trackIndex_, imaging);
    };
    const auto commit = [this, set](double v) {
        MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, false, true,
                                                    [set, v](MiniDawTrack& t) { set(t.imaging, v); });
    };
    return new LiveParamSlider(title, value, lo, hi, format, live, commit, this);
}

InstantBool* MiniDawImagingPage::toggle(const QString& title, bool value, void (*set)(MiniDawImaging&, bool)) {
    auto* box = new InstantBool(
        value, title, true,
        [this, set](bool on) {
            MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, false, false,
                                                        [set, on](MiniDawTrack& t) { set(t.imaging, on); });
        },
        this);
    box->setFont(QVFonts::system(11));
    // Must follow setFont(), because the size hint depends on the font.
    box->setFixedSize(box->sizeHint());
    return box;
}

// Pan is a field of the track and not of its imaging, so it can't go through a Setter and has a
// path of its own.
void MiniDawImagingPage::setPan(double pan) { MiniDawTrackUpdates::of(state_).setPanQuiet(trackIndex_, pan); }

// When the channel is gone from the session, the controls keep the last values they had.
void MiniDawImagingPage::follow() {
    if (!valid()) return;
    const MiniDawTrack& track = state_.session().tracks[std::size_t(trackIndex_)];
    const MiniDawImaging& im = track.imaging;
    mode_->setValue(im.channelMode);
    pan_->adopt(track.pan);
    panReadout_->setText(panLabel(track.pan));
    width_->setValue(im.width * 100);
    delay_->setValue(im.delayMs);
    gainL_->setValue(im.gainL);
    gainR_->setValue(im.gainR);
    muteL_->setValue(im.muteL);
    muteR_->setValue(im.muteR);
    phaseL_->setValue(im.invertPhaseL);
    phaseR_->setValue(im.invertPhaseR);
}

} // namespace qv::audioeditor
