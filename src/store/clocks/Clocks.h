#pragma once
// Clocks: the game and shot clocks (states, ticks, zero flash, horn), the hero clocks' visibility, sport
// profiles and period presets, the stage display texts and the request to redraw the stage windows.
//
// Files: clocks/GameClocks.cpp, clocks/ClockSettings.cpp (the clocks page), clocks/StageTexts.cpp,
// clocks/StageExtrasEdits.cpp (editDsmExtras and the extras' named edits), clocks/ClocksStageEdits.cpp,
// clocks/StageOptionEdits.cpp (hero clocks, refreshSurfaces, video surface names and options, scores).
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/GameClockState.h"
#include "model/ShowOptions.h"
#include "model/stage/DsmLayout.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class ShowDocument;
class StatusLine;
class ViewPrefs;
class ShowEditing;
class PlaybackFacts;
class StackFacts;
struct PlaybackServices;

class Clocks final : public StoreGroup {
    Q_OBJECT

public:
    Clocks(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, ShowEditing& editing,
           const PlaybackFacts& playback, const StackFacts& stacks);
    ~Clocks() override;

    // ---- Show options (document/ShowDocumentOptions.cpp)
    const GameClockState& gameClock() const { return gameClock_; }
    const ShotClockState& shotClock() const { return shotClock_; }

    // ---- Show options (clocks/StageOptionEdits.cpp)
    void setHeroGameClockVisible(bool visible);
    void setHeroShotClockVisible(bool visible);
    bool gameClockVisible() const;
    bool shotClockVisible() const;
    void commitVideoSurfaceRename(const Uuid& surfaceId, const std::string& from);
    /// The movie files' own audio, stored and persisted (the show turns dirty): the pictures on screen
    /// now follow at once, later cues start from the option.
    void setVideoSoundtrackMuted(bool muted);
    /// The title and clock drawn over a video on the stage display, stored and persisted (the show turns
    /// dirty); the stage windows redraw, so the picture playing now shows it.
    void setDsmOverlayOnVideo(bool on);
    enum class ScoreboardTeam { home, away };
    /// Steps a team's score by `delta`: never below 0, and held at the largest score instead of wrapping.
    /// Persists the options (the show turns dirty) and redraws the stage windows.
    void bumpScore(ScoreboardTeam team, std::int64_t delta);

    // ---- The clocks page's settings (clocks/ClockSettings.cpp): each stored and persisted (the show turns
    // dirty), with the clock following where the setting changes what it runs.
    /// On: the game clock takes its configured length; off: it stops and resets. The stage redraws.
    void setGameClockEnabled(bool on);
    void setGameClockDirection(GameClockDirection direction);
    void setGameClockStyle(GameClockDisplayStyle style);
    /// A counting-up clock takes the length as its configuration; a countdown takes it on stage at once,
    /// also while it runs (setLiveClock).
    void setGameClockDuration(double seconds);
    /// Switching off leaves a running shot clock to run out.
    void setShotClockEnabled(bool on);
    enum class ShotClockLength { full, offensiveRebound };
    /// The full length is the shot clock's own at once; the rebound length waits for its reset.
    void setShotClockLength(ShotClockLength which, double seconds);
    enum class ClockSurface { dsm, scoreboard };
    /// The game clock on the stage display (both of its names) or on the scoreboard.
    void setClockOnSurface(ClockSurface surface, bool on);
    enum class ClockBehavior {
        gameClockHorn,
        gameClockFlash,
        shotClockHorn,
        gameClockAutoStart,
        shotClockPausesWithGame
    };
    void setClockBehavior(ClockBehavior which, bool on);
    enum class StageWindow { dsm, scoreboard };
    /// A stage window pushed or closed: remembered with the show, which stays clean.
    void recordStageWindowPushed(StageWindow window, bool pushed);

    // ---- Game and shot clocks (clocks/GameClocks.cpp)
    enum class ShotClockResetMode { fullReset, offensiveRebound, custom };
    static constexpr double kClockTickInterval = 0.05;
    static constexpr double kZeroFlashSeconds = 1.2;
    static constexpr double kHornNoteOffDelay = 0.15;
    static constexpr double kHornSeconds = 0.5;
    void startGameClock();
    void pauseGameClock();
    void stopGameClock(bool reset);
    /// A click on the game clock: pauses it while it runs, else starts it.
    void toggleGameClock();
    /// The scoreboard desk's clock button: a disabled game clock is switched on at its configured length
    /// (persisted) and started in the same press; otherwise as toggleGameClock.
    void toggleGameClockSwitchingOn();
    /// Switches a disabled game clock on, held at its configured length (persisted; the show turns dirty).
    void switchGameClockOn();
    /// The operator's Reset: the clock stops at its start value, the status line says so and the stage
    /// windows redraw (stopGameClock alone does not ask them to).
    void resetGameClock();
    void setLiveClock(double seconds);
    void nudgeGameClock(double delta);
    void tickGameClockOnce();
    void playOperatorHorn();
    void startShotClock();
    void pauseShotClock();
    void resetShotClock(ShotClockResetMode mode);
    void tickShotClockOnce();
    void syncGameClockFromOptions();
    void syncShotClockFromOptions();
    std::string gameClockDisplay() const;
    void applySportProfile(SportProfile profile);
    /// A preset whose length is not a number, negative or beyond a day is refused with a status line.
    void applyPeriodPreset(const PeriodPreset& preset);
    bool clockZeroFlash() const { return clockZeroFlash_; }
    /// Asks the stage windows to redraw (every clock and option change ends here).
    void refreshSurfaces();

    // ---- Stage display texts (clocks/StageTexts.cpp)
    void applyDsmLayoutRecipe(const DsmLayoutRecipe& recipe);
    std::string dsmCountdownDisplay() const;
    std::string dsmStandbyTitle() const;
    /// Whether the cue of that title is sounding now (a standby or a selected pad often is not).
    bool dsmStandbySounding() const;
    /// The footer's notes line, trimmed: the step's notes at the playhead, else the stack's, else the
    /// stage display's custom text.
    std::string dsmNotesLine() const;
    std::string dsmNextTitle() const;

    // ---- Stage display and scoreboard settings (clocks/ClocksStageEdits.cpp): the Surfaces page, the
    // stage display editor's cards and the scoreboard desk. Each edit is stored and persisted (the show turns
    // dirty); an edit of what the stage shows now redraws the stage windows.
    enum class StageText { dsmTitle, dsmCustomText };
    enum class ScoreboardText { homeName, awayName, period, line };
    enum class StageSwitch {
        dsmAlwaysOnTop,
        dsmStandbyTitle,
        dsmNotes,
        dsmCustomText,
        dsmGameClock, // with the game clock's own "on the DSM" choice: the two never disagree
        dsmShotClock,
        scoreboardAlwaysOnTop,
        scoreboardGameClock,
        scoreboardPeriod,
        scoreboardHomeAway,
        scoreboardShotClock,
    };
    void setStageText(StageText which, const std::string& text);
    void setScoreboardText(ScoreboardText which, const std::string& text);
    void setStageSwitch(StageSwitch which, bool on);
    /// The screen a push opens the stage display on; an open window is not moved.
    void setDsmScreen(std::int64_t index);
    void setDsmOverlayOpacity(double opacity);
    /// The picture behind an idle stage; empty: none.
    void setDsmIdleImage(const std::string& path);
    /// A typed score; the same score again changes nothing.
    void setScore(ScoreboardTeam team, std::int64_t score);
    /// The show's stage extras (the default record when there are none).
    DsmStageExtras stageExtras() const;
    /// The stage extras' switches (unset "stage name" counts as shown; a change stores an explicit value).
    enum class StageExtraSwitch { timeOfDay, progress, nextCue, stageName };
    void setStageExtraSwitch(StageExtraSwitch which, bool on);
    void setStageClockScale(DsmClockScale scale);
    /// One number of the stage type's styling or placement (the type card's size, tracking, x and y).
    void setStageExtraNumber(std::optional<double> DsmStageExtras::*field, double value);
    /// One named choice of the stage type's styling (the type card's typeface and weight).
    void setStageExtraText(std::optional<std::string> DsmStageExtras::*field, const std::string& value);
    /// Where the stage message stands, with the height that place puts it at.
    void setStageMessagePlace(DsmMessagePlace place, double y);
    void applyStageLook(const DsmStageLook& look);
    /// A countdown colour's threshold: `on` switches it; else typed seconds above 0 are stored, and anything
    /// else switches it off keeping its seconds.
    void setCountdownWarning(bool yellow, std::optional<bool> on, std::optional<double> seconds);

signals:
    void clockZeroFlashChanged();
    /// The stage windows should redraw (clock ticks, option changes).
    void surfacesRefreshRequested();
    // What the groups above follow (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// A running clock moved at `at`: the views' elapsed-time readouts follow playback's tick.
    void clockTicked(qv::Date at);

private:
    EngineFiring& firing_;
    EngineRouting& routing_;
    engine::EngineClock& clock_;
    ShowDocument& document_;
    StatusLine& status_;
    const PlaybackServices& services_;
    ViewPrefs& view_;
    ShowEditing& editing_;
    const PlaybackFacts& playback_;
    const StackFacts& stacks_;

    /// The stage-extras write-back (clocks/StageExtrasEdits.cpp): `change` is made on the show's extras (the
    /// default record when there are none), the warning thresholds are limited to 0…3600 s, the options are
    /// stored and persisted (the show turns dirty) and the stage windows redraw. Every stage-extras edit of
    /// the stage display editor's cards and the Surfaces page ends here.
    void editDsmExtras(const std::function<void(DsmStageExtras&)>& change);
    /// One change of the options stored, publication only: persisting is the caller's last step
    /// (clocks/ClockSettings.cpp).
    void storeOption(const std::function<void(ShowOptions&)>& change);

    // ---- Show options, audio I/O and clocks
    GameClockState gameClock_;
    ShotClockState shotClock_;

    // ---- Show editing (clocks/*.cpp)
    void setClockZeroFlash(bool on);
    void stopGameClockTimer();
    void onGameClockZero();
    void stopShotClockTimer();
    engine::WorkItemPtr gameClockTimer_;
    engine::WorkItemPtr shotClockTimer_;
    engine::WorkItemPtr zeroFlashWork_;
    engine::WorkItemPtr hornNoteOffWork_;
    bool clockZeroFlash_ = false;
};

} // namespace qv
