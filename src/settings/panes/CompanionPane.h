#pragma once
// The Companion pane: the LAN control host's switch, port, access token and advertising, its listener
// state, last client and request count, the connect URL, a short connect guide and the route cheat-sheet.
// All state is the host's; the pane calls its setters and follows its change signals. The token is
// masked unless the operator reveals it: a show's controls must not be readable from the stage.
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class RemoteControlService;
class ShellState;

class CompanionPane final : public QWidget {
    Q_OBJECT
public:
    CompanionPane(RemoteControlService& remote, ShellState& shell, QWidget* parent = nullptr);

    static constexpr int kMinPort = 1024;
    static constexpr int kMaxPort = 65535;

    /// "Listening", "Starting…" or "Off".
    static QString statusText(bool listening, bool enabled);
    /// "Last client: <client> · <n> req · contract <api> · Companion <version>".
    static QString footerText(const QString& client, long long requests);
    /// The route cheat-sheet, one route group a line.
    static QString routeSheet();

    QCheckBox* enableToggle() const { return enable_; }
    QCheckBox* bonjourToggle() const { return bonjour_; }
    QSpinBox* portField() const { return port_; }
    QLineEdit* tokenField() const { return token_; }
    QPushButton* revealButton() const { return reveal_; }
    QPushButton* generateButton() const { return generate_; }
    QPushButton* copyTokenButton() const { return copyToken_; }
    QPushButton* copyURLButton() const { return copyURL_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* urlLabel() const { return url_; }
    QLabel* bonjourLabel() const { return bonjourName_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* footerLabel() const { return footer_; }
    /// Shown while no keyring keeps the token: it lasts until the program quits.
    QLabel* tokenStorageLabel() const { return tokenStorage_; }

protected:
    /// The token is read from the keyring only when someone looks at it.
    void showEvent(QShowEvent* event) override;
    /// A revealed token is masked again when the pane is left.
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void setRevealed(bool on);
    void copy(const QString& text, const char* status);

    RemoteControlService& remote_;
    ShellState& shell_;
    QCheckBox* enable_ = nullptr;
    QCheckBox* bonjour_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* token_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* copyToken_ = nullptr;
    QPushButton* copyURL_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* url_ = nullptr;
    QWidget* bonjourRow_ = nullptr;
    QLabel* bonjourName_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* tokenStorage_ = nullptr;
};

} // namespace qv
