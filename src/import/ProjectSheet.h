#pragma once
// The project sheet: the project's name, its folder (or, for a plain save, the file it updates), contained
// or linked media, the folder-of-its-own and new-show options, and Save, Cancel or Skip. It shows the
// store's open sheet model and changes it only through the store; it never closes itself: the store lowers
// it when it takes the answer. Return presses the primary button; Escape cancels a save. A new show's sheet
// has no way back (its only ways out are Skip and Save & Start): there Escape is the show's stop, as
// Shift+Escape is in every purpose.
#include <QWidget>

#include <map>

#include "store/files/SaveProject.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ElidedLabel;
class QVButton;
class ProjectSave;
class ViewServices;

class ProjectSheet final : public QWidget {
    Q_OBJECT
public:
    ProjectSheet(ProjectSave& project, ViewServices& services, QWidget* parent = nullptr);
    ~ProjectSheet() override;

    static constexpr QSize kFrame{480, 500};

    /// The footer's buttons: the outcome buttons send the sheet's answer to the store.
    void pressPrimary();   // Save / Save & Start
    void pressSecondary(); // Cancel / Skip for now

    // Parts the tests read and press.
    /// Everything the sheet shows; hidden while the store has no sheet model.
    QWidget* content() const { return content_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    const QString& headerSymbol() const { return headerSymbol_; }
    QLineEdit* nameField() const { return name_; }
    QWidget* locationBox() const { return locationBox_; }
    ElidedLabel* folderNameLabel() const { return folderName_; }
    ElidedLabel* folderPathLabel() const { return folderPath_; }
    QPushButton* changeButton() const { return change_; }
    QLabel* previewLabel() const { return preview_; }
    QWidget* fileBox() const { return fileBox_; }
    ElidedLabel* fileNameLabel() const { return fileName_; }
    QPushButton* revealFileButton() const { return revealFile_; }
    QVButton* chip(ProjectMediaMode mode) const { return chips_.at(mode); }
    QLabel* modeDescriptionLabel() const { return modeDescription_; }
    QCheckBox* createFolderBox() const { return createFolder_; }
    QCheckBox* showOnNewBlankBox() const { return showOnNewBlank_; }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* secondaryButton() const { return secondary_; }
    QPushButton* revealLocationButton() const { return revealLocation_; }
    QPushButton* primaryButton() const { return primary_; }

    /// "~/…" for a folder in the home folder, else the whole path.
    static QString shortPath(const QString& path);
    /// `text` wrapped at any character into at most `lines` lines of `width`, the last one cut with "…"
    /// when the text does not fit.
    static QString wrapped(const QString& text, const QFontMetrics& metrics, int width, int lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* buildFooter();
    /// Shows the store's model as it is now.
    void refresh();
    void refreshPreview();
    void handleKey(int key);
    /// Escape is the sheet's: a save's Cancel, an empty sheet's close, never a new show's.
    bool escapeCancels() const;
    /// Tells the show's keymap whether Escape in the sheet's window is the sheet's.
    void markEscape();

    ProjectSave& project_;
    ViewServices& services_;
    std::optional<SaveProjectModel> shown_;
    bool answered_ = false;

    QLabel* headerIcon_ = nullptr;
    QString headerSymbol_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLineEdit* name_ = nullptr;
    QWidget* locationSection_ = nullptr;
    QWidget* locationBox_ = nullptr;
    ElidedLabel* folderName_ = nullptr;
    ElidedLabel* folderPath_ = nullptr;
    QPushButton* change_ = nullptr;
    QLabel* preview_ = nullptr;
    QString previewText_;
    QWidget* fileSection_ = nullptr;
    QWidget* fileBox_ = nullptr;
    ElidedLabel* fileName_ = nullptr;
    QPushButton* revealFile_ = nullptr;
    std::map<ProjectMediaMode, QVButton*> chips_;
    QLabel* modeDescription_ = nullptr;
    QWidget* createFolderRow_ = nullptr;
    QCheckBox* createFolder_ = nullptr;
    QCheckBox* showOnNewBlank_ = nullptr;
    QWidget* summaryBox_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* secondary_ = nullptr;
    QPushButton* revealLocation_ = nullptr;
    QPushButton* primary_ = nullptr;
    QWidget* content_ = nullptr; // everything: hidden while the store has no sheet model
};

} // namespace qv
