#pragma once
// The Media Library pane: the two project defaults the save and new-project flows start from (contained or
// linked media, a folder per project), the watched library's status with its root and track counts, a scan
// followed by relinking, collecting external media into the project, and the doors to the media library
// and media sync sheets. The defaults are this computer's settings; the rest is the store's and the
// library service's. It keeps no state.
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class Settings;
class MediaOps;
class ShellState;
class ShowDocument;
class ShowFiles;
class SettingsChoice;
class SettingsColumn;
namespace library {
class MediaLibraryService;
}

class MediaLibraryPane final : public QWidget {
    Q_OBJECT
public:
    struct Groups {
        ShowDocument& document;
        ShowFiles& files;
        MediaOps& media;
        ShellState& shell;
    };
    MediaLibraryPane(Groups groups, library::MediaLibraryService& library, Settings& settings,
                     QWidget* parent = nullptr);

    /// The "How it works" card's text.
    static const char* const kHowItWorks;

    /// Reads every value from the store, the settings and the library again.
    void refresh();

private:
    /// This computer's settings the pane shows and changes.
    Settings& settings_;
    void buildProjectCard();
    void buildLibraryCard();
    /// Leaves the settings hub's sheet for one of the main window's sheets.
    void openSheet(bool mediaSync);

    Groups g_;
    library::MediaLibraryService& library_;
    SettingsColumn* column_ = nullptr;
    SettingsChoice* mediaMode_ = nullptr;
    QCheckBox* projectFolder_ = nullptr;
    QPushButton* collect_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* roots_ = nullptr;
    QLabel* tracks_ = nullptr;
};

} // namespace qv
