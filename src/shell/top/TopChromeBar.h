#pragma once
// The one-line strip across the top of the main window: brand, rail toggles, the Board/Stacks switch,
// the show title with its unsaved dot and file name, the board search, the in-window menus and the
// theme, settings and help controls. Each piece has its view-chrome flag and takes no room while off.
// Its only own state is whether the search field has the focus, mirrored into the store. It is given the
// menus' services (its menus reach every group) and uses the view, shell, document, files, playback and
// editing groups itself.
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;

namespace qv::shell {
struct MenuServices;
}

namespace qv {

class QVButton;
class ShellMenuBar;
class ShellState;
class ShowDocument;
class ShowEditing;
class ViewPrefs;
class ViewServices;

class TopChromeBar : public QWidget {
    Q_OBJECT
public:
    explicit TopChromeBar(const shell::MenuServices& services, QWidget* parent = nullptr);

    QWidget* brand() const { return brand_; }
    QVButton* leftRailToggle() const { return leftToggle_; }
    QVButton* stageFocusToggle() const { return focusToggle_; }
    QVButton* rightRailToggle() const { return rightToggle_; }
    QWidget* railToggles() const { return toggles_; }
    QWidget* workspaceSwitch() const { return switch_; }
    QWidget* showTitle() const { return title_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* dirtyDot() const { return dirtyDot_; }
    QLabel* fileLabel() const { return fileLabel_; }
    QWidget* searchBox() const { return searchBox_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* hitCount() const { return hitCount_; }
    QVButton* clearSearch() const { return clearSearch_; }
    ShellMenuBar* menuBar() const { return menuBar_; }
    QVButton* themesButton() const { return themes_; }
    QVButton* settingsButton() const { return settings_; }
    QVButton* helpButton() const { return help_; }
    bool searchFocused() const { return searchFocused_; }

    /// The theme menu: one item per built-in theme, the show's own with a check mark.
    QMenu* buildThemeMenu(QWidget* parent);
    /// The bar's context menu ("Board Settings…" or "Stacks Settings…", "All Settings…").
    QMenu* buildContextMenu(QWidget* parent);
    /// The widget whose look a theme choice or a search clear changes; those changes cross-fade over it.
    void setFadeTarget(QWidget* target) { fadeTarget_ = target; }

protected:
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The construction's steps, left to right, then the store's signals.
    QWidget* makeBrand();
    QWidget* makeRailToggles();
    QWidget* makeWorkspaceSwitch();
    QWidget* makeShowTitle();
    QWidget* makeSearch();
    /// Themes, settings and help.
    QHBoxLayout* makeCluster();
    void followTheStore();
    void refresh();
    void refreshSearch();
    void setSearchFocused(bool focused);
    /// Runs `change` with the fade target's former look fading out over its new one.
    void crossFaded(const std::function<void()>& change);

    ViewPrefs& view_;
    ShellState& shell_;
    const ShowDocument& document_;
    ShowEditing& editing_;
    ViewServices& services_;
    QWidget* brand_;
    QWidget* toggles_;
    QVButton* leftToggle_;
    QVButton* focusToggle_;
    QVButton* rightToggle_;
    QWidget* switch_;
    QWidget* title_;
    QLabel* titleLabel_;
    QWidget* dirtyDot_;
    QLabel* fileLabel_;
    QWidget* searchBox_;
    QLabel* searchIcon_;
    QLineEdit* search_;
    QLabel* hitCount_;
    QVButton* clearSearch_;
    ShellMenuBar* menuBar_;
    QVButton* themes_;
    QVButton* settings_;
    QVButton* help_;
    QPointer<QWidget> fadeTarget_;
    bool searchFocused_ = false;
};

} // namespace qv
