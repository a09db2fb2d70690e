#pragma once
// MediaLibraryView: the library browser sheet. The operator adds, watches and removes library folders,
// rescans them, searches the index, previews a track and puts tracks on the current page. It shows the
// live state of the one MediaLibraryService and changes the show only through the store's media
// operations; the folder panel and the file manager go through the store's prompter.
//
// Threads: main thread. Redraws are coalesced to one per event-loop turn.
#include <QWidget>

#include "library/views/LibraryViewKit.h"
#include "shell/frame/RefreshOnce.h"

#include <optional>

#include "platform/core/Uuid.h"
#include "store/core/PlaybackServices.h"

class QLabel;
class QRect;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTreeView;
class QVBoxLayout;

namespace qv {

class ElidedLabel;
class MediaOps;
class ShellState;
class ViewServices;
namespace library {
class MediaLibraryService;
}

namespace libraryviews {

class LibraryTrackModel;

class MediaLibraryView final : public QWidget {
    Q_OBJECT
public:
    MediaLibraryView(library::MediaLibraryService& library, MediaOps& media, ShellState& shell, ViewServices& services,
                     QWidget* parent = nullptr);
    ~MediaLibraryView() override;

    /// The selected track, looked up in the whole index (a search may hide it); none when nothing is
    /// selected or the index no longer holds it.
    std::optional<LibraryTrack> selected() const;
    const std::optional<Uuid>& selectedTrackId() const { return selectedTrackId_; }
    /// The context menu of a track row: "Play", "Add to Current Page", "Cue (select only)", "Show in the
    /// file manager". The caller owns it.
    QMenu* trackMenu(const LibraryTrack& track, QWidget* parent);

    /// Chooses a folder in the folder panel and adds it as a watched root.
    void pickRoot();
    /// Redraws now (the change signals schedule one for the next turn).
    void refresh();

    // For tests: the parts an operator reaches.
    QPushButton* scanButton() const { return scan_; }
    QPushButton* relinkButton() const { return relink_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* addFolderButton() const { return addFolder_; }
    QPushButton* emptyAddFolderButton() const { return emptyAddFolder_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* addToPageButton() const { return addToPage_; }
    QPushButton* addAllButton() const { return addAll_; }
    QLineEdit* searchField() const { return search_; }
    ElidedLabel* statusLabel() const { return status_; }
    QLabel* countLabel() const { return count_; }
    QTreeView* trackList() const { return tracks_; }
    LibraryTrackModel* trackModel() const { return model_; }
    QWidget* emptyState() const { return emptyState_; }
    /// Where a track row of rectangle `row` draws its play glyph and its "Add" button.
    static QRect rowPlayRect(const QRect& row);
    static QRect rowAddRect(const QRect& row);
    /// One row widget per root, in the library's order.
    QWidget* rootRow(int index) const;
    int rootRowCount() const;

private:
    QWidget* buildHeader();
    QWidget* buildFoldersPane();
    QWidget* buildTracksPane();
    QWidget* buildEmptyState();
    QWidget* buildActionBar();
    QWidget* rootRowFor(const LibraryRoot& root);
    void rebuildRoots();
    void refreshTracks();
    void refreshHeader();
    void refreshActions();
    void play(const LibraryTrack& track);
    void addToPage(const LibraryTrack& track);
    void addAllInFolder(const LibraryTrack& track);
    void reveal(const LibraryTrack& track);
    void selectTrack(const Uuid& id);

    library::MediaLibraryService& library_;
    MediaOps& media_;
    ShellState& shell_;
    ViewServices& services_;
    std::optional<Uuid> selectedTrackId_;
    enum Area { HeaderArea = 1, RootsArea = 2, TracksArea = 4, AllAreas = 7 };
    /// Redraws the parts whose data changed since the last redraw.
    void refreshStale();
    int stale_ = 0;
    RefreshOnce refreshOnce_{this, [this] { refreshStale(); }};
    bool applyingSelection_ = false;

    ElidedLabel* status_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* relink_ = nullptr;
    QPushButton* done_ = nullptr;
    QVBoxLayout* rootsColumn_ = nullptr;
    QPushButton* addFolder_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QPushButton* emptyAddFolder_ = nullptr;
    QTreeView* tracks_ = nullptr;
    LibraryTrackModel* model_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* addToPage_ = nullptr;
    QPushButton* addAll_ = nullptr;
};

} // namespace libraryviews
} // namespace qv
