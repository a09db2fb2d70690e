/*
 * Builds the gate, compressor and limiter controls of one track and keeps them in step with the
 * session. A table describes the sliders, and dynLive() turns each entry into one: moving it sends
 * a changed copy of the track's dynamics to the preview, and releasing it writes the session
 * through MiniDawTrackUpdates. The session's change signal comes back to follow(), which sets
 * switches, sliders and meter thresholds. The meters take their levels from the preview's own
 * signals instead. The track index is fixed for the page's life, so valid() guards the reads of
 * the track.
 */
#include "audio_editor/views/MiniDawDynamicsPage.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawTrackUpdates.h"
#include "audio_editor/views/EngagedSection.h"
#include "audio_editor/views/LiveParamSlider.h"
#include "audio_editor/views/MiniDawBarWidgets.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "store/core/MiniDawPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::audioeditor {

namespace {

using Section = MiniDawDynamicsPage::Section;

// One slider of the page. lo and hi are the slider's ends, and for a clamped row lo is also the
// lowest value stored.
struct DynamicsRow {
    Section section;
    const char* label;
    // A pointer to member, so the same few lines can read and write whichever field the row stands
    // for.
    double MiniDawDynamics::*field;
    double lo;
    double hi;
    const char* format;
    /// Levels are kept at or below 0 dB and above the range's floor; times and the ratio are stored as
    /// the slider gives them.
    bool clamps;
};

// A row's position here is also its index in rows_, and rows of one section appear in table order.
// The size is fixed by kRowCount: too many entries fail to compile, while too few would leave rows
// with a null label and field.
const std::array<DynamicsRow, MiniDawDynamicsPage::kRowCount> kDynamicsRows{{
    {Section::gate, "Thresh", &MiniDawDynamics::gateThreshold, -80, 0, "%.0f dB", true},
    {Section::gate, "Attack", &MiniDawDynamics::gateAttackMs, 0.02, 50, "%.1f ms", false},
    {Section::gate, "Hold", &MiniDawDynamics::gateHoldMs, 0, 500, "%.0f ms", false},
    {Section::gate, "Release", &MiniDawDynamics::gateReleaseMs, 1, 1000, "%.0f ms", false},
    {Section::gate, "Range", &MiniDawDynamics::gateRangeDB, -80, 0, "%.0f dB", true},
    {Section::compressor, "Thresh", &MiniDawDynamics::compThreshold, -60, 0, "%.0f dB", true},
    {Section::compressor, "Ratio", &MiniDawDynamics::compRatio, 1, 20, "%.1f:1", false},
    {Section::compressor, "Attack", &MiniDawDynamics::compAttackMs, 0.1, 100, "%.1f ms", false},
    {Section::compressor, "Release", &MiniDawDynamics::compReleaseMs, 5, 800, "%.0f ms", false},
    {Section::compressor, "Output", &MiniDawDynamics::makeupGainDB, -12, 24, "%+.1f dB", false},
    {Section::limiter, "Thresh", &MiniDawDynamics::limiterThreshold, -30, 0, "%.1f dB", true},
    {Section::limiter, "Ceiling", &MiniDawDynamics::limiterCeiling, -6, 0, "%.2f dB", true},
    {Section::limiter, "Release", &MiniDawDynamics::limiterReleaseMs, 1, 1000, "%.0f ms", false},
}};

void applyDynamicsRow(MiniDawDynamics& d, const DynamicsRow& row, double v) {
    // For the gate's range, -95 is stored as -80 and 3 as 0, whereas a ratio of 25 would pass
    // unchanged.
    d.*row.field = row.clamps ? std::min(std::max(v, row.lo), 0.0) : v;
}

// Returns a reference so that the section's callback can assign through it; the const overload
// below only reads.
bool& sectionSwitch(MiniDawDynamics& d, Section s) {
    return s == Section::gate ? d.gateOn : s == Section::compressor ? d.compOn : d.limiterOn;
}

bool sectionSwitch(const MiniDawDynamics& d, Section s) {
    return s == Section::gate ? d.gateOn : s == Section::compressor ? d.compOn : d.limiterOn;
}

} // namespace

// ---- ChannelDynamicsMeter

ChannelDynamicsMeter::ChannelDynamicsMeter(MiniDawPreview& preview, int index, Kind kind, float thresholdDB,
                                           float thrMinDB, float thrMaxDB, bool enabled, QWidget* parent)
    : DynamicsActivityMeter(parent), preview_(preview), index_(index) {
    // base_ keeps what the page decides: kind, threshold, scale and switch. It has to be complete
    // before the first refresh(), which copies it and adds the live values.
    base_.kind = kind;
    base_.thresholdDB = thresholdDB;
    base_.thrMinDB = thrMinDB;
    base_.thrMaxDB = thrMaxDB;
    base_.enabled = enabled;
    setFixedHeight(48);
    // Playing is followed separately from the levels, so the meter also learns of a start or stop
    // that brings no new reading.
    connect(&preview_, &MiniDawPreview::metersChanged, this, &ChannelDynamicsMeter::refresh);
    connect(&preview_, &MiniDawPreview::isPlayingChanged, this, &ChannelDynamicsMeter::refresh);
    refresh();
}

void ChannelDynamicsMeter::setThreshold(float thresholdDB) {
    // Stored in base_ and not just shown, or the next reading from the preview would bring the old
    // threshold back.
    base_.thresholdDB = thresholdDB;
    refresh();
}

void ChannelDynamicsMeter::setEngaged(bool enabled) {
    base_.enabled = enabled;
    refresh();
}

void ChannelDynamicsMeter::refresh() {
    DynamicsActivityReading r = base_;
    const std::vector<MiniDawPreview::Meter> meters = preview_.dynamicsMeters();
    // No reading for the channel yet: silent input, nothing open, nothing reduced.
    const MiniDawPreview::Meter m =
        index_ >= 0 && index_ < int(meters.size()) ? meters[std::size_t(index_)] : MiniDawPreview::Meter{};
    r.inputDB = m.inputDB;
    // Gate opening and gain reduction are both filled in whatever the meter's kind is.
    r.activity = m.gateOpen;
    r.grDB = m.compGRDB;
    r.playing = preview_.isPlaying();
    setReading(r);
}

// ---- MiniDawDynamicsPage

MiniDawDynamicsPage::MiniDawDynamicsPage(MiniDawEditorState& state, int trackIndex, QWidget* parent)
    : QWidget(parent), state_(state), trackIndex_(trackIndex) {
    // A copy taken once to build the controls; an index without a track gives the defaults. Later
    // changes arrive through follow().
    const MiniDawDynamics d = valid() ? state_.session().tracks[std::size_t(trackIndex_)].dynamics : MiniDawDynamics{};

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(18);
    // Indexed by the section's enum value, like sections_ further down, so the enum has to keep
    // the order gate, compressor, limiter.
    static const char* const titles[] = {"Noise Gate", "Compressor", "Peak Limiter"};
    for (Section s : {Section::gate, Section::compressor, Section::limiter}) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int i = 0; i < kRowCount; ++i) {
            // Skips the other sections' rows but keeps the table's index, so follow() can later
            // walk rows_ and the table side by side.
            if (kDynamicsRows[std::size_t(i)].section != s) continue;
            rows_[std::size_t(i)] = dynLive(i, d, content);
            column->addWidget(rows_[std::size_t(i)]);
        }
        if (s == Section::limiter) {
            column->addSpacing(1);
            column->addWidget(themed::makeLabel(QStringLiteral("Live preview + bounce"),
                                                QVFonts::system(8, QFont::Medium), toQColor(QVColor::muted), content));
            column->addSpacing(2);
            bypass_ =
                makeBarButton(QStringLiteral("Bypass all dynamics"), "", BarButtonSize::mini,
                              QStringLiteral("Gate, compressor and limiter back to their defaults, all off"), content);
            connect(bypass_, &QPushButton::clicked, this, [this] {
                // Replaces the whole struct, so thresholds and times go back to their defaults
                // along with the three switches.
                MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, true, false,
                                                            [](MiniDawTrack& t) { t.dynamics = MiniDawDynamics{}; });
            });
            column->addWidget(bypass_, 0, Qt::AlignLeft);
        } else {
            const bool isGate = s == Section::gate;
            // The meter's scale, -80 or -60 up to 0 dB, equals the range of that section's Thresh
            // slider in the table. Change both together, or the meter's threshold no longer
            // matches the slider.
            auto* meter = new ChannelDynamicsMeter(state_.preview(), trackIndex_,
                                                   isGate ? ChannelDynamicsMeter::Kind::gate
                                                          : ChannelDynamicsMeter::Kind::compressor,
                                                   float(isGate ? d.gateThreshold : d.compThreshold),
                                                   isGate ? -80.f : -60.f, 0.f, sectionSwitch(d, s), content);
            column->addSpacing(2);
            column->addWidget(meter);
            (isGate ? gateMeter_ : compMeter_) = meter;
        }
        column->addStretch(1);
        // The callback captures the section by value, since the loop variable is gone by the time
        // the switch is used.
        auto* section = new EngagedSection(
            QString::fromUtf8(titles[s]), sectionSwitch(d, s),
            [this, s](bool on) {
                MiniDawTrackUpdates::of(state_).updateTrack(
                    trackIndex_, true, false, false, [s, on](MiniDawTrack& t) { sectionSwitch(t.dynamics, s) = on; });
            },
            content, this);
        if (ChannelDynamicsMeter* meter = s == Section::limiter ? nullptr : this->meter(s)) {
            // The meter dims with the switch, before the session hears of it.
            connect(section, &EngagedSection::shownChanged, meter, &ChannelDynamicsMeter::setEngaged);
        }
        sections_[std::size_t(s)] = section;
        row->addWidget(section, 1, Qt::AlignTop);
    }

    // Connected once everything is built, because follow() uses all rows, all sections and both
    // meters without checking for null.
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawDynamicsPage::follow);
}

bool MiniDawDynamicsPage::valid() const {
    // Compared with the session's present track count on each call, as tracks may be removed while
    // the page exists.
    return trackIndex_ >= 0 && trackIndex_ < int(state_.session().tracks.size());
}

LiveParamSlider* MiniDawDynamicsPage::dynLive(int index, const MiniDawDynamics& d, QWidget* parent) {
    // Both lambdas hold on to this reference after the function returns. That works because it
    // names an entry of the table above, which lives as long as the program; a local copy would
    // dangle.
    const DynamicsRow& r = kDynamicsRows[std::size_t(index)];
    // Heard live through the preview; the session is written once, on release.
    const auto live = [this, &r](double v) {
        if (!valid()) return;
        // Starts from the session's values on each move and changes one field, because the preview
        // takes the whole struct. The copy is then dropped, so the session stays as it was during
        // the drag.
        MiniDawDynamics dynamics = state_.session().tracks[std::size_t(trackIndex_)].dynamics;
        applyDynamicsRow(dynamics, r, v);
        state_.preview().setTrackDynamics(trackIndex_, dynamics);
    };
    const auto commit = [this, &r](double v) {
        // Goes through the same applyDynamicsRow() as the live path, so the value stored on
        // release is the one that was heard.
        MiniDawTrackUpdates::of(state_).updateTrack(trackIndex_, true, false, true,
                                                    [&r, v](MiniDawTrack& t) { applyDynamicsRow(t.dynamics, r, v); });
    };
    return new LiveParamSlider(QString::fromUtf8(r.label), d.*r.field, r.lo, r.hi, r.format, live, commit, parent);
}

void MiniDawDynamicsPage::follow() {
    // With the track gone, the controls simply keep their last values.
    if (!valid()) return;
    const MiniDawDynamics& d = state_.session().tracks[std::size_t(trackIndex_)].dynamics;
    for (Section s : {Section::gate, Section::compressor, Section::limiter})
        sections_[std::size_t(s)]->setEngaged(sectionSwitch(d, s));
    for (int i = 0; i < kRowCount; ++i)
        rows_[std::size_t(i)]->setValue(d.*kDynamicsRows[std::size_t(i)].field);
    // Only the thresholds are handed to the meters here; their dimming hangs on the sections'
    // shownChanged signal.
    gateMeter_->setThreshold(float(d.gateThreshold));
    compMeter_->setThreshold(float(d.compThreshold));
}

} // namespace qv::audioeditor
