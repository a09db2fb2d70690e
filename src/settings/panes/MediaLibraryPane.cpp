/*
 * Shows and changes how new projects treat their media, and reports on the watched library. User
 * choices go straight to the settings or start an operation, while display runs the other way:
 * signals from the settings, the document and the library all lead to one refresh that rereads
 * everything. Buttons that need more room close the settings hub and open a sheet in its place.
 * The cards have to be built before the first refresh, which uses their widgets unchecked.
 */
#include "settings/panes/MediaLibraryPane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "library/MediaLibraryService.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

QLabel* libraryCountLabel(const QString& name) {
    QLabel* label = settingsLabel(QString());
    label->setObjectName(name);
    return label;
}

} // namespace

// The arrows become bytes of a narrow string, which the constructor decodes as UTF-8 when it makes
// the label.
const char* const MediaLibraryPane::kHowItWorks = "1. New Blank \u2192 New Project panel (or skip)\n"
                                                  "2. Contained \u2192 Media/ next to the .quorvale\n"
                                                  "3. Linked \u2192 files stay on your drive; use Media Library roots\n"
                                                  "4. Media Sync: In Project / External / Missing\n"
                                                  "5. Collect into Media anytime to convert Linked \u2192 Contained";

// The document, library and settings are used by reference for as long as the pane lives, so they
// must outlive it.
MediaLibraryPane::MediaLibraryPane(Groups groups, library::MediaLibraryService& library, Settings& settings,
                                   QWidget* parent)
    : QWidget(parent), settings_(settings), g_(groups), library_(library) {
    column_ = settingsColumn(this, QStringLiteral("mediaLibraryPane"));
    buildProjectCard();
    buildLibraryCard();
    auto* how = column_->add(new SettingsCard("How it works"));
    QLabel* steps = how->add(settingsNote(QString::fromUtf8(kHowItWorks)));
    steps->setObjectName(QStringLiteral("mediaHowItWorks"));
    steps->setTextInteractionFlags(Qt::TextSelectableByMouse);

    connect(&settings_, &Settings::changed, this, &MediaLibraryPane::refresh);
    // Whether Collect is enabled depends on the show having a file, so a first save or a newly
    // opened show has to reach refresh.
    connect(&g_.document, &ShowDocument::setURLChanged, this, &MediaLibraryPane::refresh);
    // The braced list compiles only while the three signals share one signature; one with
    // different parameters needs its own connect.
    for (auto signal : {&library::MediaLibraryService::rootsChanged, &library::MediaLibraryService::tracksChanged,
                        &library::MediaLibraryService::statusChanged})
        connect(&library_, signal, this, &MediaLibraryPane::refresh);
    // The signals report only later changes, so this call supplies the starting values.
    refresh();
}

void MediaLibraryPane::buildProjectCard() {
    auto* card = column_->add(new SettingsCard(
        "Project media", QStringLiteral("Two valid workflows \u2014 pick the one that matches how you work.")));
    mediaMode_ = card->add(new SettingsChoice("Default media mode",
                                              {"Contained (copy into Media/)", "Linked library (keep files in place)"},
                                              SettingsChoice::Style::radio));
    mediaMode_->setObjectName(QStringLiteral("mediaDefaultMode"));
    connect(mediaMode_, &SettingsChoice::chosen, this, [this](int index) {
        // Without this guard an index of -1 would fail the test for 0 below and be stored as
        // Linked.
        if (index < 0) return;
        // Index 0, Contained, stores true and index 1, Linked, stores false; refresh maps them
        // back, so the order of the options matters in both places.
        settings_.set(UIPrefs::Key::defaultCopyMediaOnSave, index == 0);
    });
    projectFolder_ =
        card->add(settingsToggle("Create folder for each new project", QStringLiteral("mediaProjectFolder"),
                                 [this](bool on) { settings_.set(UIPrefs::Key::defaultCreateProjectFolder, on); }));
    card->add(settingsNote("Folder = Name/Name.quorvale + Media/ + Backups/. Contained copies audio into Media/; "
                           "Linked keeps paths to your drive or Demo Sounds."));
    auto* sync =
        settingsMainButton("Media Sync\u2026", QStringLiteral("mediaSyncProject"), [this] { openSheet(true); });
    // The sheet opens only if collecting reports true; otherwise the hub stays where it is.
    collect_ = settingsButton("Collect into Media\u2026", QStringLiteral("mediaCollect"), [this] {
        // Its progress and Cancel are on the Media Sync sheet.
        if (g_.files.project().collectProjectMedia()) openSheet(true);
    });
    card->addLayout(settingsButtonRow({sync, collect_}));
}

// The status and both counts start empty and are filled by refresh, so nothing here reads the
// library.
void MediaLibraryPane::buildLibraryCard() {
    auto* card = column_->add(new SettingsCard("Watched media library",
                                               QStringLiteral("Shared roots for Linked workflow \u2014 scanned off the "
                                                              "fire path.")));
    // Set up before it joins the card, which spans it across the card by its size policy.
    status_ = settingsLabel(QString());
    status_->setObjectName(QStringLiteral("mediaLibraryStatus"));
    status_->setFont(QVFonts::system(12));
    status_->setWordWrap(true);
    // Ignoring the preferred width lets a long status wrap instead of widening the pane.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->add(status_);
    roots_ = libraryCountLabel(QStringLiteral("mediaLibraryRoots"));
    card->addLayout(settingsRow("Roots", roots_));
    tracks_ = libraryCountLabel(QStringLiteral("mediaLibraryTracks"));
    card->addLayout(settingsRow("Tracks indexed", tracks_));
    auto* open = settingsMainButton("Open Media Library\u2026", QStringLiteral("mediaOpenLibrary"),
                                    [this] { openSheet(false); });
    // The scan runs off the main thread; the relink and its status follow when it is back.
    auto* scan =
        settingsButton("Scan && Relink", QStringLiteral("mediaScanRelink"), [this] { g_.media.syncLibrary(); });
    auto* sync = settingsButton("Media Sync\u2026", QStringLiteral("mediaSyncLibrary"), [this] { openSheet(true); });
    card->addLayout(settingsButtonRow({open, scan, sync}));
}

// Both cards come through here: true leads to the Media Sync sheet, false to the library.
void MediaLibraryPane::openSheet(bool mediaSync) {
    // The hub goes first, so the sheet is not opened under it.
    g_.shell.setShown(ShellState::Sheet::showSetup, false);
    g_.shell.setShown(mediaSync ? ShellState::Sheet::showMissingMedia : ShellState::Sheet::showLibrary, true);
}

// Rereads every value whichever signal arrived, so it can run at any time after the cards exist
// and repeated calls do no harm.
void MediaLibraryPane::refresh() {
    mediaMode_->setCurrent(UIPrefs::defaultCopyMediaOnSave() ? 0 : 1);
    setQuietly(projectFolder_, UIPrefs::defaultCreateProjectFolder());
    // Collecting copies into the Media folder beside the show file, so it stays disabled until the
    // show has a location.
    collect_->setEnabled(g_.document.setURL().has_value());
    showText(status_, QString::fromStdString(library_.status()));
    // Both counts are taken from the library's current lists, so they drop to 0 when those are
    // empty.
    showText(roots_, QString::number(library_.rootRecords().size()));
    showText(tracks_, QString::number(library_.trackList().size()));
}

} // namespace qv
