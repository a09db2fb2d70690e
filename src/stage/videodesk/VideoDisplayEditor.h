#pragma once
// The operator's list of named video displays: rename one, pick its screen, make it the default, flash
// its screen, remove it, add one, match the list to the connected screens. The video desk embeds it, and
// so may a settings page; each instance keeps its own pending renames.
//
// A rename is stored at every keystroke, but the pads that named the old name follow only when the rename
// is committed through the store: Return in the field, the focus moving anywhere else, the editor hiding
// or going, and the application's quit (the controller's pendingEditsDue). Each pending rename is
// committed once.
//
// Threads: main thread.
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Uuid.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qv {

class Clocks;
class QVButton;
class ScreenList;
class SurfacePushController;
class VideoSurfaceList;

class VideoDisplayEditor final : public QWidget {
    Q_OBJECT
public:
    VideoDisplayEditor(SurfacePushController& outputs, Clocks& clocks, QWidget* parent = nullptr);
    ~VideoDisplayEditor() override;

    /// "Screen n", with " · " and the screen's name while screen n is connected.
    static QString screenTitle(const ScreenList& screens, int index);

    /// One display's controls (tests reach them by the display's id).
    struct Row {
        QPointer<QWidget> panel;
        QLineEdit* name = nullptr;
        QLabel* badge = nullptr;
        QComboBox* screen = nullptr;
        QVButton* makeDefault = nullptr;
        QVButton* identify = nullptr;
        QVButton* remove = nullptr;
    };
    const Row* row(const Uuid& id) const;
    /// The rows' ids, top to bottom.
    std::vector<Uuid> rowIds() const;
    QVButton* addButton() const { return add_; }
    QVButton* matchButton() const { return match_; }
    /// The displays whose rename is typed but not yet committed.
    std::vector<Uuid> pendingRenames() const;

    /// Commits every pending rename.
    void commitAllRenames();
    /// Brings the rows in line with the surfaces; a name being typed keeps its text.
    void refresh();

protected:
    void hideEvent(QHideEvent*) override;

private:
    Row& makeRow(const Uuid& id);
    void nameEdited(const Uuid& id, const QString& text);
    void commitRename(const Uuid& id);
    void focusMoved(QWidget* now);

    SurfacePushController& outputs_;
    VideoSurfaceList& surfaces_;
    QPointer<Clocks> clocks_;
    QVBoxLayout* rows_ = nullptr;
    std::map<Uuid, Row> rowsById_;
    std::vector<Uuid> order_;
    /// The name each display had before its pending rename began.
    std::map<Uuid, std::string> renameFrom_;
    std::optional<Uuid> naming_;
    QVButton* add_ = nullptr;
    QVButton* match_ = nullptr;
};

} // namespace qv
