#pragma once
// MediaSyncView: the "Media Sync" sheet. An inventory of every media file the show's pads point at, in
// the project's Media folder ("In Project"), elsewhere ("External") or nowhere ("Missing"), filtered by
// kind; from it the operator relinks one pad or a folder of missing pads, rescans the library, collects
// external files into the project and reveals files or the Media folder. A folder relink or a collection
// runs off the main thread; the sheet shows how far it is, with a Cancel. The sheet owns no data: it runs
// the store's inventory again on every change of the show or its file (off the main thread: it asks the
// disk about every file; the counts and rows come in when it is done), and changes things only through
// store operations. Only the rows on screen carry their action buttons.
//
// Threads: main thread.
#include <QWidget>

#include "library/views/LibraryViewKit.h"
#include "shell/frame/RefreshOnce.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "store/persistence/ProjectPackage.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace qv {

class BackgroundTask;
class MediaOps;
class SegmentedPicker;
class ShellState;
class ShowDocument;
class ProjectSave;
class ViewServices;

namespace libraryviews {

class MediaInventoryModel;

class MediaSyncView final : public QWidget {
    Q_OBJECT
public:
    enum class Filter { all, missing, external, inProject };
    /// The filters in the segmented control's order.
    static constexpr std::array<Filter, 4> kFilters{Filter::all, Filter::missing, Filter::external, Filter::inProject};
    /// "All", "Missing", "External", "In Project".
    static std::string_view filterLabel(Filter filter);
    /// The filter with exactly that label; none for any other text.
    static std::optional<Filter> filterFromLabel(std::string_view label);

    struct Counts {
        int all = 0, missing = 0, external = 0, inProject = 0;
    };
    static Counts countsOf(const std::vector<ProjectPackage::MediaEntry>& entries);
    /// The places in `entries` of those the filter shows, in order.
    static std::vector<std::size_t> filterEntries(const std::vector<ProjectPackage::MediaEntry>& entries,
                                                  Filter filter);

    MediaSyncView(ProjectSave& project, ShowDocument& document, MediaOps& media, ShellState& shell,
                  ViewServices& services, QWidget* parent = nullptr);
    ~MediaSyncView() override;

    Filter filter() const { return filter_; }
    void setFilter(Filter filter);
    const Counts& counts() const { return counts_; }
    /// Runs the inventory again off the main thread; the counts and rows follow when it is back.
    void refresh();
    /// Blocks until the inventories asked for so far are back and shown (tests, benchmarks).
    void waitForInventory();

    // For tests: the parts an operator reaches.
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* pill(int index) const { return pills_.at(std::size_t(index)); } // missing, external, in project
    QPushButton* doneButton() const { return done_; }
    QPushButton* relinkFolderButton() const { return relinkFolder_; }
    QPushButton* scanLibraryButton() const { return scanLibrary_; }
    QPushButton* collectButton() const { return collect_; }
    QPushButton* revealMediaButton() const { return revealMedia_; }
    /// The row that shows a folder relink or a collection in flight, with its Cancel.
    QWidget* taskRow() const { return taskRow_; }
    QLabel* taskLabel() const { return taskLabel_; }
    QProgressBar* taskBar() const { return taskBar_; }
    QPushButton* taskCancelButton() const { return taskCancel_; }
    QPushButton* openLibraryButton() const { return openLibrary_; }
    SegmentedPicker* filterPicker() const { return picker_; }
    QTableView* list() const { return list_; }
    MediaInventoryModel* model() const { return model_; }
    QWidget* emptyState() const { return empty_; }
    QLabel* emptyTitle() const { return emptyTitle_; }
    /// A row's "Relink…" and "Reveal" buttons (Reveal is null for a row without a file found); null for a
    /// row far from the screen.
    QPushButton* rowRelinkButton(int row) const;
    QPushButton* rowRevealButton(int row) const;

private:
    QWidget* buildHeader();
    QWidget* buildToolbar();
    QWidget* buildList();
    QWidget* buildEmptyState();
    QWidget* buildFooter();
    QWidget* buildTaskRow();
    /// Shows the relink or collection in flight (or hides the row) and holds the buttons that would start
    /// another.
    void syncTask();
    QWidget* rowActions(const ProjectPackage::MediaEntry& entry);
    /// The inventory as last read: counts, pills, buttons and the rows of the filter.
    void showEntries();
    /// Gives the rows on screen (and a few either side) their buttons and takes them from the others.
    void placeRowActions();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProjectSave& project_;
    ShowDocument& document_;
    MediaOps& media_;
    ShellState& shell_;
    ViewServices& services_;
    Filter filter_ = Filter::all;
    Counts counts_;
    RefreshOnce refreshOnce_{this, [this] { refresh(); }};
    std::unique_ptr<BackgroundTask> inventory_;
    bool inventoryAgain_ = false; // the show changed while an inventory ran
    std::shared_ptr<const std::vector<ProjectPackage::MediaEntry>> entries_; // null before the first is back
    std::set<int> actionRows_; // the rows that carry their buttons

    QLabel* subtitle_ = nullptr;
    std::array<QLabel*, 3> pills_{};
    QPushButton* done_ = nullptr;
    SegmentedPicker* picker_ = nullptr;
    QPushButton* relinkFolder_ = nullptr;
    QPushButton* scanLibrary_ = nullptr;
    QPushButton* collect_ = nullptr;
    QPushButton* revealMedia_ = nullptr;
    QWidget* taskRow_ = nullptr;
    QLabel* taskLabel_ = nullptr;
    QProgressBar* taskBar_ = nullptr;
    QPushButton* taskCancel_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* listPane_ = nullptr;
    QTableView* list_ = nullptr;
    MediaInventoryModel* model_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QPushButton* openLibrary_ = nullptr;
};

} // namespace libraryviews
} // namespace qv
