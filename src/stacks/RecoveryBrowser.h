#pragma once
// The recovery browser sheet: the open show's state, the dated recovery snapshots (newest first), a
// snapshot taken on demand, and a restore of the clicked snapshot after the store's confirmation
// question. The list is read when the sheet opens and after "Snapshot now" only, on the store's writer
// queue; it fills in when the read is back.
#include <QListView>
#include <QWidget>

#include "shell/widgets/RowDiffModel.h"
#include "store/persistence/ProjectDraft.h"

class QLabel;
class QPushButton;

namespace qv {

class Settings;
class ShellState;
class ShowDocument;
class ShowFiles;
class ViewServices;

namespace stacks {

struct RecoveryRow {
    std::string key;
    ProjectDraft::RecoveryEntry entry;
    std::string text() const { return entry.label; }
    friend bool operator==(const RecoveryRow&, const RecoveryRow&) = default;
};

class RecoveryListModel : public RowDiffModel<RecoveryRow> {
    Q_OBJECT
public:
    using RowDiffModel::RowDiffModel;
    void load(const std::vector<ProjectDraft::RecoveryEntry>& entries);
};

class RecoveryBrowser : public QWidget {
    Q_OBJECT
public:
    RecoveryBrowser(ShowFiles& files, ShellState& shell, const ShowDocument& document, ViewServices& services,
                    Settings& settings, QWidget* parent = nullptr);

    RecoveryListModel* model() const { return model_; }
    QListView* list() const { return list_; }
    QPushButton* snapshotButton() const { return snapshot_; }
    QPushButton* doneButton() const { return done_; }
    bool showsEmptyText() const;
    QString subtitle() const;
    QString emptyText() const;
    /// A click on an entry: asks, then restores it.
    void chooseEntry(int row);
    /// Asks the store to read the list again.
    void reload();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showEmptyText();

    ShowFiles& files_;
    Settings& settings_;
    ShellState& shell_;
    ViewServices& services_;
    RecoveryListModel* model_;
    QListView* list_;
    QLabel* subtitle_;
    QLabel* empty_;
    QPushButton* snapshot_;
    QPushButton* done_;
    class RecoveryStatusStrip* status_;
    bool read_ = false; // a read of the list has come back
};

} // namespace stacks
} // namespace qv
