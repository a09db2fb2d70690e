#pragma once
// The Updates pane: the installed version, the operator's own check, whether and how often the program
// may check at launch, when the last check ended, the manager's status line, and the rules that keep
// update checks away from a running show. All state is the update manager's; the pane reads it, calls
// its setters and follows its change signal.
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class SettingsChoice;
class UpdateManager;

class UpdatesPane final : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesPane(UpdateManager& updates, QWidget* parent = nullptr);

    /// The rules of the "Show-safe by design" card, in order.
    static const std::array<const char*, 6> kRules;
    /// Where releases come from, ending the first card's subtitle.
    static const char* const kReleaseSource;
    /// "Version <v> Beta" for the application's version; "Unknown" stands in for a missing one.
    static QString versionLine(const QString& version);

    QPushButton* checkNowButton() const { return checkNow_; }
    QCheckBox* checkOnLaunchToggle() const { return checkOnLaunch_; }
    QCheckBox* periodicChecksToggle() const { return periodicChecks_; }
    SettingsChoice* frequencyPicker() const { return frequency_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* lastCheckedLabel() const { return lastChecked_; }
    QLabel* statusLabel() const { return status_; }

protected:
    /// The last check may have ended while the pane was hidden.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    UpdateManager& updates_;
    QLabel* version_ = nullptr;
    QPushButton* checkNow_ = nullptr;
    QCheckBox* checkOnLaunch_ = nullptr;
    QCheckBox* periodicChecks_ = nullptr;
    SettingsChoice* frequency_ = nullptr;
    QLabel* lastChecked_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace qv
