/*
 * Copies the show's stage options, the store's texts and clock readings and the caller's live
 * values into one plain value, so that the scene can be laid out without asking the store again.
 * The view's own fields (preview, draft, flash phase, time of day, idle picture) keep their
 * defaults, and the caller sets them afterwards. A separate helper formats a time by cutting the
 * zone out of the locale's own pattern.
 */
#include "stage/dsm/DsmSceneInput.h"

#include <QLocale>
#include <QRegularExpression>

#include "model/ShowOptions.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

DsmSceneInput dsmSceneInput(const ShowDocument& document, const Clocks& clocks, const DsmLiveValues& live) {
    const ShowOptions& o = document.showOptions();
    DsmSceneInput in;
    in.gameClockEnabled = o.gameClockEnabled;
    in.gameClockDirection = o.gameClockDirection;
    in.gameClockDurationSec = o.gameClockDurationSec;
    in.shotClockEnabled = o.shotClockEnabled;
    in.dsmShowCountdown = o.dsmShowCountdown;
    in.dsmShowGameClock = o.dsmShowGameClock;
    in.dsmShowShotClock = o.dsmShowShotClock;
    in.dsmShowNotes = o.dsmShowNotes;
    in.dsmShowCustomText = o.dsmShowCustomText;
    in.dsmShowStandbyTitle = o.dsmShowStandbyTitle;
    in.dsmOverlayOnVideo = o.dsmOverlayOnVideo;
    in.dsmOverlayOpacity = o.dsmOverlayOpacity;
    in.dsmCustomText = QString::fromStdString(o.dsmCustomText);
    in.dsmTitle = QString::fromStdString(o.dsmTitle);
    in.dsmTemplate = o.dsmTemplate;
    in.extras = o.dsmExtras.value_or(DsmStageExtras{});
    in.countdownText = QString::fromStdString(clocks.dsmCountdownDisplay());
    in.standbyTitle = QString::fromStdString(clocks.dsmStandbyTitle());
    in.standbySounding = clocks.dsmStandbySounding();
    in.nextTitle = QString::fromStdString(clocks.dsmNextTitle());
    in.notesLine = QString::fromStdString(clocks.dsmNotesLine());
    in.shotClockText = QString::fromStdString(clocks.shotClock().formatTenths());
    in.gameClockSeconds = clocks.gameClock().displaySeconds();
    in.gameClockRunning = clocks.gameClock().running();
    in.live = live;
    return in;
}

QString dsmTimeOfDayText(QTime time, const QLocale& locale) {
    // Zone letters (t … tttt) and the spaces or brackets around them go; a quoted literal stays.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The word boundaries limit the match to a run of t standing alone.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?\bt{1,4}\b\)?\s*)"));
    QString kept;
    bool quoted = false;
    qsizetype start = 0;
    // Runs one step past the end, so the last piece, which no quote closes, goes through the same
    // branch.
    for (qsizetype i = 0; i <= format.size(); ++i) {
        if (i == format.size() || format[i] == u'\'') {
            QString piece = format.mid(start, i - start);
            // One space stays behind so that the neighbours of a zone in mid-pattern are not
            // joined. "h:mm:ss AP t" becomes "h:mm:ss AP ", and the trim below drops the end.
            if (!quoted) piece.replace(zone, QStringLiteral(" "));
            kept += piece;
            if (i < format.size()) kept += u'\'';
            quoted = !quoted;
            start = i + 1;
        }
    }
    return locale.toString(time, kept.trimmed());
}

} // namespace qv
