// The store's side of the project sheet (filling it, acting on its answer), the media summary it shows,
// collecting a project's outside media into its "Media" folder, and showing that folder.
#include <atomic>
#include <set>

#include <QMetaObject>
#include <QPointer>

#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "platform/core/BackgroundTask.h"
#include "platform/settings/Settings.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/CollectNotes.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

/// The same place, written either way ("a/./b", "a/b/").
bool samePath(const fs::path& a, const fs::path& b) {
    auto standard = [](const fs::path& p) {
        fs::path n = p.lexically_normal();
        return n.has_filename() || !n.has_relative_path() ? n : n.parent_path();
    };
    return standard(a) == standard(b);
}

/// The counts of a collection that left something out, and the files it left, for the status line: never
/// worded as a success.
std::string incompleteCollection(const ProjectPackage::CollectResult& r) {
    std::string text = std::string(r.cancelled ? "Collection cancelled" : "Collection incomplete") + " · " +
                       std::to_string(r.missing) + " missing · " + std::to_string(r.copied) + " file(s) copied" +
                       sharedNote(r) + " · " + std::to_string(r.alreadyInProject) + " already in project";
    if (r.notDone > 0) text += " · " + std::to_string(r.notDone) + " pad(s) left as they were";
    text += collectShortfall(r) + collectLeftOut(r);
    return text;
}

std::string megabytes(std::int64_t bytes) { return std::to_string((bytes + 500'000) / 1'000'000); }

} // namespace

ProjectSave::ProjectSave(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ShowFiles& files)
    : StoreGroup(basics), prompter_(basics.prompter), document_(document), shell_(shell), status_(basics.status),
      files_(files) {}

ProjectSave::~ProjectSave() = default; // a collection in flight is cancelled, not waited for

bool ProjectSave::confirmReplaceProject(const fs::path& target) {
    if (document_.setURL() && samePath(*document_.setURL(), target)) return true;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) return true;
    StoreAlert alert;
    alert.title = "Replace existing project?";
    alert.message = "“" + target.filename().string() + "” already exists.";
    alert.buttons = {"Replace", "Cancel"};
    return prompter_.alert(alert) == 0;
}

void ProjectSave::openSaveProjectSheet(SaveProjectPurpose purpose) {
    SaveProjectOptions o;
    o.projectName = trimmingWhitespace(document_.show().name).empty()
                        ? std::string(ShowDocumentFormat::untitledShowName)
                        : document_.show().name;
    o.parentDirectory = UIPrefs::defaultProjectsDirectory();
    o.createProjectFolder = purpose == SaveProjectPurpose::save ? false : UIPrefs::defaultCreateProjectFolder();
    o.mediaMode = UIPrefs::defaultCopyMediaOnSave() ? ProjectMediaMode::contained : ProjectMediaMode::linked;
    o.showOnNewBlank = UIPrefs::showNewShowSetupPrompt();
    if (document_.setURL()) {
        const fs::path folder = document_.setURL()->parent_path();
        if (purpose == SaveProjectPurpose::save) {
            o.projectName = document_.setURL()->stem().string();
            o.parentDirectory = folder;
            o.createProjectFolder = false;
        } else if (purpose == SaveProjectPurpose::saveAs) {
            // A file in a folder of its own name is a project folder: Save As proposes its neighbours.
            o.parentDirectory = folder.filename() == document_.setURL()->stem() ? folder.parent_path() : folder;
        }
    }
    SaveProjectModel model;
    model.options = std::move(o);
    model.purpose = purpose;
    if (purpose != SaveProjectPurpose::newShow) {
        model.mediaSummary = kCountingMedia;
        if (purpose == SaveProjectPurpose::save) model.linkedPath = document_.setURL();
    }
    saveProjectModel_ = std::move(model);
    emit saveProjectModelChanged();
    shell_.setShown(ShellState::Sheet::showSaveProject, true);
    if (purpose != SaveProjectPurpose::newShow) countSaveSheetMedia();
}

void ProjectSave::countSaveSheetMedia() {
    // The inventory asks the disk about every pad's file: thousands of pads, or a mount that stopped
    // answering, must not hold the sheet. A sheet opened again drops this count's answer.
    saveSheetCount_ = std::make_unique<BackgroundTask>(this);
    saveSheetCount_->start(
        [this, show = document_.sharedShow(), work = projectMediaInventoryWork()](const TaskControl&) {
            std::string summary = mediaSaveSummary(work());
            return BackgroundTask::Finish([this, show, summary = std::move(summary)] {
                if (!saveProjectModel_ || !shell_.isShown(ShellState::Sheet::showSaveProject)) return;
                if (document_.sharedShow() != show) return countSaveSheetMedia(); // counted another show
                saveProjectModel_->mediaSummary = summary;
                emit saveProjectModelChanged();
            });
        },
        {});
}

void ProjectSave::setSaveProjectName(const std::string& name) {
    if (!saveProjectModel_ || saveProjectModel_->options.projectName == name) return;
    saveProjectModel_->options.projectName = name;
    emit saveProjectModelChanged();
}

void ProjectSave::setSaveProjectMediaMode(ProjectMediaMode mode) {
    if (!saveProjectModel_) return;
    saveProjectModel_->options.mediaMode = mode;
    emit saveProjectModelChanged();
    settings().set(UIPrefs::Key::defaultCopyMediaOnSave, mode == ProjectMediaMode::contained);
}

void ProjectSave::setSaveProjectCreateFolder(bool on) {
    if (!saveProjectModel_) return;
    saveProjectModel_->options.createProjectFolder = on;
    emit saveProjectModelChanged();
    settings().set(UIPrefs::Key::defaultCreateProjectFolder, on);
}

void ProjectSave::setSaveProjectShowOnNewBlank(bool on) {
    if (!saveProjectModel_) return;
    saveProjectModel_->options.showOnNewBlank = on;
    emit saveProjectModelChanged();
    settings().set(UIPrefs::Key::showNewShowSetupPrompt, on);
}

void ProjectSave::setSaveProjectParentDirectory(const fs::path& folder) {
    if (!saveProjectModel_) return;
    saveProjectModel_->options.parentDirectory = folder;
    emit saveProjectModelChanged();
    settings().set(UIPrefs::Key::defaultProjectsDirectory, folder.string());
}

void ProjectSave::pickSaveProjectLocation() {
    if (!saveProjectModel_) return;
    StoreFilePanel panel;
    panel.title = "Projects folder — new shows land here by default";
    panel.directory = saveProjectModel_->options.parentDirectory;
    panel.foldersOnly = true;
    panel.prompt = "Use This Folder";
    const auto chosen = prompter_.openFile(panel);
    // The sheet may have closed while the panel was up.
    if (chosen && !chosen->empty()) setSaveProjectParentDirectory(*chosen);
}

std::function<std::vector<ProjectPackage::MediaEntry>()> ProjectSave::projectMediaInventoryWork() const {
    // The show is shared and immutable: the work holds it as it is now without copying it. One search for
    // the whole pass: a show of thousands of missing files walks the search roots once.
    return [show = document_.sharedShow(), url = document_.setURL(), probe = mediaProbe_] {
        return ProjectPackage::inventory(*show, url, MediaIntegrity::resolverForOnePass(), probe);
    };
}

std::string ProjectSave::mediaSaveSummary(const std::vector<ProjectPackage::MediaEntry>& entries) {
    if (entries.empty()) return "No audio on pads yet — add cues anytime.";
    int demo = 0, inProject = 0, missing = 0, external = 0, unplayable = 0;
    for (const auto& e : entries) {
        const bool stock = e.resolvedPath && StockSFX::isBuiltInDemoPath(*e.resolvedPath);
        demo += stock;
        inProject += e.status == ProjectPackage::MediaStatus::inProject;
        missing += e.status == ProjectPackage::MediaStatus::missing;
        unplayable += e.unplayable.has_value();
        external += e.status == ProjectPackage::MediaStatus::external && e.resolvedPath && !stock;
    }
    std::string text = std::to_string(entries.size()) + " pads with audio";
    if (demo > 0)
        text += "\n" + std::to_string(demo) +
                " use built-in Demo Sounds — they always play. Contained copies them into this project’s Media/; "
                "Linked leaves them in the app library.";
    if (external > 0)
        text += "\n" + std::to_string(external) +
                " from your drive/library — Contained copies those into Media/; Linked keeps paths only.";
    if (inProject > 0) text += "\n" + std::to_string(inProject) + " already inside this project’s Media/";
    if (missing > 0) text += "\n" + std::to_string(missing) + " missing — fix in Media Sync";
    if (unplayable > 0)
        text += "\n" + std::to_string(unplayable) + " unplayable (empty, damaged or not a file) — fix in Media Sync";
    return text;
}

void ProjectSave::finishSaveProject(const SaveProjectSheetResult& result) {
    const SaveProjectPurpose purpose = saveProjectModel_ ? saveProjectModel_->purpose : SaveProjectPurpose::saveAs;
    shell_.setShown(ShellState::Sheet::showSaveProject, false);
    // The closing sheet still reads its model during this turn of the event loop.
    QPointer<ProjectSave> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->saveProjectModel_) return;
            self->saveProjectModel_.reset();
            emit self->saveProjectModelChanged();
        },
        Qt::QueuedConnection);

    if (result.kind == SaveProjectSheetResult::Kind::cancelled) return;
    if (result.kind == SaveProjectSheetResult::Kind::skipped) {
        status_.set("Blank show ready · save anytime with Ctrl+S");
        return;
    }
    const SaveProjectOptions& o = result.options;
    const bool contained = o.mediaMode == ProjectMediaMode::contained;
    auto& settings = this->settings();
    settings.set(UIPrefs::Key::defaultCopyMediaOnSave, contained);
    settings.set(UIPrefs::Key::defaultCreateProjectFolder, o.createProjectFolder);
    settings.set(UIPrefs::Key::defaultProjectsDirectory, o.parentDirectory.string());
    if (purpose == SaveProjectPurpose::newShow) settings.set(UIPrefs::Key::showNewShowSetupPrompt, o.showOnNewBlank);

    fs::path target = o.projectURL();
    if (purpose == SaveProjectPurpose::save && document_.setURL() &&
        o.projectName == document_.setURL()->stem().string() &&
        samePath(o.parentDirectory, document_.setURL()->parent_path()))
        target = *document_.setURL();

    const std::string name = ProjectPackage::sanitizedName(o.projectName);
    if (document_.show().name != name) document_.editShow([&](ShowSet& s) { s.name = name; });
    if (!confirmReplaceProject(target)) return;

    const bool sameFile = purpose == SaveProjectPurpose::save && document_.setURL() && *document_.setURL() == target;
    // A failed save has said why ("Save failed: " and the reason, or a disk that did not answer): a
    // guess at the cause would hide it, a full disk above all.
    const auto done = [this, purpose, contained](bool saved) {
        if (saved && purpose == SaveProjectPurpose::newShow)
            status_.set(contained ? "Project saved · Contained media lands in Media/ when you add audio"
                                  : "Project saved · media stays linked on your library drive");
    };
    if (sameFile)
        files_.queue().saveSet(target, contained, done);
    else
        files_.queue().saveSetAs(target, contained, done);
}

bool ProjectSave::collectProjectMedia() {
    if (!document_.setURL()) {
        status_.set("Save the project first, then collect media into its Media folder");
        StoreAlert alert;
        alert.title = "No project file yet";
        alert.message = "Use File → Save Project As… and turn on “Copy media into Media folder” to create a "
                        "contained show.";
        alert.buttons = {"Save Project As…", "Cancel"};
        if (prompter_.alert(alert) == 0) openSaveProjectSheet(SaveProjectPurpose::saveAs);
        return false;
    }
    if (collectProgress_.active) {
        status_.set("Media are still being collected — wait for it or cancel it");
        return false;
    }
    const fs::path document = *document_.setURL();
    // The outside files are counted off the main thread (a stat per pad), as part of the collection: its
    // Cancel ends the count too.
    if (!collect_) collect_ = std::make_unique<BackgroundTask>(this);
    setCollectProgress({true, kCountingMedia, 0, 0});
    collect_->start(
        [this, document, work = projectMediaInventoryWork()](const TaskControl&) {
            // Files, not pads: pads that share a file share its one copy.
            std::set<std::string> files;
            for (const auto& e : work())
                if (e.status == ProjectPackage::MediaStatus::external)
                    files.insert(e.resolvedPath.value_or(e.storedPath));
            const int external = int(files.size());
            return BackgroundTask::Finish([this, document, external] { collectCounted(document, external); });
        },
        {});
    return true;
}

void ProjectSave::collectCounted(const fs::path& document, int external) {
    if (!document_.setURL() || !samePath(*document_.setURL(), document)) {
        setCollectProgress({}); // another show came in meanwhile
        return;
    }
    if (collect_->cancelRequested()) {
        // Cancelled before the question: the copies start cancelled, so the status tells what was left.
        startCollect(document, external, true);
        return;
    }
    if (external > 0) {
        StoreAlert alert;
        alert.title = "Collect media into project?";
        alert.message = "Copy " + std::to_string(external) + " external file(s) into:\n" +
                        ProjectPackage::mediaFolder(document).string() +
                        "\n\nThe .quorvale file only stores cues and relative paths — media stays in Media/ so you "
                        "can browse it in the file manager.";
        alert.buttons = {"Collect", "Cancel"};
        if (prompter_.alert(alert) != 0) {
            setCollectProgress({});
            return;
        }
    }
    startCollect(document, external);
}

void ProjectSave::startCollect(const fs::path& document, int external, bool cancelled) {
    if (!collect_) collect_ = std::make_unique<BackgroundTask>(this);
    const std::string label = "Collecting media into Media/…";
    setCollectProgress({true, label, 0, 0});
    status_.set(label);
    // The copies work on a copy of the show; its new paths are put into the show as it is when they are back.
    collect_->start(
        [this, document, external, cancelled, before = document_.show()](const TaskControl& control) {
            // A collection cancelled before it began copies nothing: the cancel is in place before the first file.
            const std::atomic<bool> stop{true};
            TaskControl given = control;
            if (cancelled) given.cancel = &stop;
            auto collected = std::make_shared<ShowSet>(before);
            auto result = std::make_shared<ProjectPackage::CollectResult>(
                ProjectPackage::collectMedia(document, *collected, MediaIntegrity::resolvedPath, given));
            return BackgroundTask::Finish([this, document, external, before, collected, result] {
                finishCollect(document, external, before, *collected, *result);
            });
        },
        [this, label](std::int64_t done, std::int64_t total, const std::string& file) {
            if (!collectProgress_.active) return;
            setCollectProgress({true,
                                file.empty()
                                    ? label
                                    : "Copying “" + file + "” · " + megabytes(done) + " of " + megabytes(total) + " MB",
                                done, total});
        });
}

void ProjectSave::finishCollect(const fs::path& document, int external, const ShowSet& before, const ShowSet& collected,
                                const ProjectPackage::CollectResult& result) {
    setCollectProgress({});
    if (!document_.setURL() || !samePath(*document_.setURL(), document)) {
        // Another show came in meanwhile: it is neither changed nor saved over the collected project.
        status_.set(std::to_string(result.copied) + " file(s) collected into " +
                    ProjectPackage::mediaFolder(document).string() + " · the show open now is unchanged");
        return;
    }
    if (!result.cancelled && external == 0 && result.copied == 0) {
        // Nothing new in the project: the show and its file stay as they are.
        if (result.missing >= 1)
            status_.set(std::to_string(result.missing) + " still missing — relink those pads first" +
                        collectShortfall(result) + collectLeftOut(result));
        else if (!result.complete())
            status_.set(incompleteCollection(result));
        else
            status_.set("All linked media already lives in Media/");
        return;
    }
    if (result.cancelled && result.copied == 0) {
        status_.set(incompleteCollection(result));
        return;
    }
    ShowSet show = document_.show();
    MediaIntegrity::applyPathChanges(show, MediaIntegrity::pathChanges(before, collected));
    document_.setShow(std::move(show));
    document_.markShowChanged();
    // The closing save runs on the save queue; the collection's outcome is said once the file holds it.
    files_.queue().saveSet(document, false, [this, external, result](bool saved) {
        if (!saved) return;
        if (!result.complete())
            status_.set(incompleteCollection(result));
        else if (external == 0)
            status_.set("Collected " + std::to_string(result.copied) + " file(s) into Media/" + sharedNote(result));
        else
            status_.set("Collected " + std::to_string(result.copied) + " file(s)" + sharedNote(result) + " · " +
                        std::to_string(result.alreadyInProject) + " already in project · 0 missing");
        if (result.missing >= 1) shell_.setShown(ShellState::Sheet::showMissingMedia, true);
    });
}

void ProjectSave::setCollectProgress(TaskProgress progress) {
    assign(collectProgress_, std::move(progress), &ProjectSave::collectProgressChanged);
}

void ProjectSave::cancelCollect() {
    if (collect_) collect_->cancel();
    files_.queue().cancelMediaCopies();
}

void ProjectSave::waitForCollect() {
    files_.queue().waitForSaves(); // a Contained save's copies
    if (collect_) collect_->waitForFinish();
    files_.queue().waitForSaves(); // the collection's closing save
}

void ProjectSave::revealProjectMediaFolder() {
    if (!document_.setURL()) return;
    const fs::path media = ProjectPackage::mediaFolder(*document_.setURL());
    std::error_code ec;
    fs::create_directories(media, ec);
    prompter_.reveal(media);
}

bool ProjectSave::presentSavePanel() {
    openSaveProjectSheet(document_.setURL() ? SaveProjectPurpose::save : SaveProjectPurpose::saveAs);
    return false;
}

} // namespace qv
