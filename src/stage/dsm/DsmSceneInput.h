#pragma once
// Everything the stage display reads, gathered into one value: the show's stage options, the store's
// stage texts and clocks, the live stage state the operator sets (message, flashes, cue light, blackout,
// stage video) and the time of day. The scene is built from this value alone, so what the stage shows
// is testable without a window.
#include <QImage>
#include <QString>
#include <QTime>

#include <string>

#include "model/stage/DsmStageExtras.h"
#include "model/GameClockState.h"

class QLocale;

namespace qv {

class Clocks;
class ShowDocument;

/// The live, unsaved state of the stage display as the operator sets it (owned by the stage host state;
/// passed in here as plain values).
struct DsmLiveValues {
    QString stageMessage;
    bool messageFlash = false;
    bool messageFlashRed = false;
    DsmCueLight cueLight = DsmCueLight::automatic;
    bool blackout = false;
    bool videoActive = false;
    QString videoTitle;
};

struct DsmSceneInput {
    // Show options.
    bool gameClockEnabled = false;
    GameClockDirection gameClockDirection = GameClockDirection::countDown;
    double gameClockDurationSec = 900;
    bool shotClockEnabled = false;
    bool dsmShowCountdown = true;
    bool dsmShowGameClock = true;
    bool dsmShowShotClock = true;
    bool dsmShowNotes = true;
    bool dsmShowCustomText = true;
    bool dsmShowStandbyTitle = true;
    bool dsmOverlayOnVideo = true;
    double dsmOverlayOpacity = 0.55;
    QString dsmCustomText;
    QString dsmTitle = QStringLiteral("DOWNSTAGE");
    std::string dsmTemplate = "default"; // raw layout name, kept as any text
    DsmStageExtras extras;               // the default record when the show has none

    // The store's stage texts and clocks.
    QString countdownText; // empty when no clock source is on
    QString standbyTitle = QStringLiteral("—");
    bool standbySounding = false; // the standby title's cue plays now: labelled "NOW", else "STANDBY"
    QString nextTitle = QStringLiteral("—");
    QString notesLine;
    QString shotClockText;
    double gameClockSeconds = 900;
    bool gameClockRunning = false;

    DsmLiveValues live;

    // The view's own.
    bool preview = false;
    QString previewDraft; // the editor's unsent message
    bool messagePulse = false;
    QString timeOfDayText; // already formatted
    QImage idleImage;      // null when there is none
};

/// The input as the store holds it now, with the live values and the view's own values given.
DsmSceneInput dsmSceneInput(const ShowDocument& document, const Clocks& clocks, const DsmLiveValues& live);

/// Hours, minutes and seconds in the locale's long time form, without the time zone.
QString dsmTimeOfDayText(QTime time, const QLocale& locale);

} // namespace qv
