/*
 * Stands in for the preview under an editor state, so a test can read back each request and set
 * the answers by hand. Transport calls change a small playing state (playing, head, live, loop)
 * that the getters report, while mix calls only log their arguments. No clock runs here: positions
 * move only when a call or the test itself writes them. The fields are public, and the logs grow
 * until the test clears them.
 */
#pragma once
// A preview that plays nothing and records what the Audio Editor asked of it.
#include "store/core/MiniDawPreview.h"

#include <string>
#include <utility>
#include <vector>

namespace qv::test {

class FakeMiniDawPreview final : public MiniDawPreview {
public:
    struct Play {
        double from = 0;
        std::optional<double> until;
        std::optional<bool> loop;
        // Clips summed over all tracks of the session played: tracks holding 2 and 1 clips give 3.
        std::size_t clips = 0;
    };

    bool playing = false;
    double head = 0;
    // What displayPlayhead() answers while playing; a test moves it to imitate progress, and head
    // stays where it was.
    double live = 0;
    std::string note;
    bool loop = false;
    /// play() records the call but starts nothing (a device that would not open); `note` says why.
    bool refuses = false;
    double loopFrom = 0;
    std::vector<Play> plays;
    std::vector<double> seeks;
    int stops = 0;
    int reapplies = 0;
    int releases = 0;
    std::vector<std::string> warmed;
    // reapplyMix() is not logged here, only counted in reapplies.
    std::vector<std::string> calls; // live-mix calls by name, in order
    std::vector<std::pair<int, float>> scales; // scaleTrackPlayers(index, factor)
    std::vector<std::pair<int, double>> pans;  // setTrackPan(index, pan)
    std::vector<std::pair<int, MiniDawEQ>> eqs; // setTrackEQ(index, eq)

    std::vector<std::pair<int, MiniDawDynamics>> dynamics; // setTrackDynamics(index, dynamics)
    std::vector<std::pair<int, MiniDawImaging>> imagings;  // setTrackImaging(index, imaging)
    std::vector<Meter> meters = std::vector<Meter>(4);     // what dynamicsMeters() reports

    bool isPlaying() const override { return playing; }
    double playhead() const override { return head; }
    // Leaves live alone, so during play the displayed position does not follow this call.
    void setPlayhead(double seconds) override {
        head = seconds;
        emit playheadChanged();
    }
    double displayPlayhead() const override { return playing ? live : head; }
    std::string transportNote() const override { return note; }
    bool loopEnabled() const override { return loop; }
    void setLoopEnabled(bool on) override { loop = on; }
    double loopStart() const override { return loopFrom; }
    void play(const MiniDawSession& session, double from, std::optional<double> until,
              std::optional<bool> loopIt) override {
        std::size_t clips = 0;
        for (const auto& t : session.tracks) clips += t.clips.size();
        // Recorded before the refusal check, so a refused play still shows up here while head,
        // loop and playing keep their values.
        plays.push_back({from, until, loopIt, clips});
        if (refuses) return;
        head = live = from;
        // A play without a loop choice turns looping off, even after setLoopEnabled(true); the
        // record in plays keeps the empty choice.
        loop = loopIt.value_or(false);
        loopFrom = from;
        playing = true;
        emit isPlayingChanged();
    }
    void stop() override {
        // Counts stops made while idle too, but the signal goes out only when playback really
        // ends.
        ++stops;
        if (!playing) return;
        playing = false;
        emit isPlayingChanged();
    }
    // Moves both positions without checking playing and, unlike setPlayhead(), emits nothing.
    void seekPlaying(const MiniDawSession&, double time) override {
        seeks.push_back(time);
        head = live = time;
    }
    void reapplyMix(const MiniDawSession&) override { ++reapplies; }
    void setTrackEQ(int index, const MiniDawEQ& eq) override {
        calls.push_back("setTrackEQ");
        eqs.emplace_back(index, eq);
    }
    void setTrackDynamics(int index, const MiniDawDynamics& d) override {
        calls.push_back("setTrackDynamics");
        dynamics.emplace_back(index, d);
    }
    void setTrackPan(int index, double pan) override {
        calls.push_back("setTrackPan");
        pans.emplace_back(index, pan);
    }
    void setTrackImaging(int index, const MiniDawImaging& imaging) override {
        calls.push_back("setTrackImaging");
        imagings.emplace_back(index, imaging);
    }
    void scaleTrackPlayers(int index, float factor) override {
        calls.push_back("scaleTrackPlayers");
        scales.emplace_back(index, factor);
    }
    void applyLiveEQ(const MiniDawSession&) override { calls.push_back("applyLiveEQ"); }
    void applyLiveDynamics(const MiniDawSession&) override { calls.push_back("applyLiveDynamics"); }
    void applyLiveImaging(const MiniDawSession&) override { calls.push_back("applyLiveImaging"); }
    std::vector<Meter> dynamicsMeters() const override { return meters; }
    void warmMedia(const std::vector<std::string>& paths) override {
        // Appends across calls, so a path warmed twice is listed twice.
        warmed.insert(warmed.end(), paths.begin(), paths.end());
    }
    void releaseResources() override {
        ++releases;
        // Ends playback silently: no isPlayingChanged, and stops does not grow.
        playing = false;
    }
};

} // namespace qv::test
