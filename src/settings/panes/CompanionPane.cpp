/*
 * Shows the remote control host's state and lets the operator change it. The constructor builds
 * the cards, wires the controls to the host's setters, connects the host's change signals and
 * fills the pane once through refresh(). From then on data runs in a circle: a control calls a
 * setter, the host signals a change, and refresh() reads the values back into the widgets. No
 * second copy of a setting is kept; even whether the token is readable is held only by the field's
 * echo mode. Showing the pane loads the token, hiding it masks the field.
 */
#include "settings/panes/CompanionPane.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "control/hosts/RemoteControlService.h"
#include "model/BoardTheme.h"
#include "platform/remote/RemoteApiCatalog.h"
#include "settings/SettingsAccents.h"
#include "settings/SettingsControls.h"
#include "settings/panes/PlainLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SettingsCard.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

// Takes the length from the view, so the text does not have to end in a null character.
QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Hands back the label it was given, so it can wrap a label where that is created. The flags are
// replaced, not added to: selecting with the mouse is then the label's one text interaction.
QLabel* selectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* companionText(const QString& s, double size, const QString& name) {
    auto* label = plainLabel(s, QVFonts::system(size), toQColor(QVColor::muted), name);
    label->setWordWrap(true);
    return label;
}

// Sets the colour in the palette and in the label's own style sheet, because a style sheet colour
// wins over the palette. Pure red gives "color: #ff0000;"; name() carries no alpha, so a
// translucent colour loses its transparency there.
void paintStatus(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

} // namespace

// Listening wins over the switch: an open listener reads "Listening" whatever enabled says.
// Enabled without a listener reads "Starting…", also when the host has failed to open its port;
// the error label then tells more.
QString CompanionPane::statusText(bool listening, bool enabled) {
    if (listening) return QStringLiteral("Listening");
    return enabled ? QStringLiteral("Starting\u2026") : QStringLiteral("Off");
}

// Client "Tablet" with 12 requests gives "Last client: Tablet · 12 req", followed by the contract
// and Companion versions from the route catalogue's constants.
QString CompanionPane::footerText(const QString& client, long long requests) {
    return QStringLiteral("Last client: %1 \u00b7 %2 req \u00b7 contract %3 \u00b7 Companion %4")
        .arg(client)
        .arg(requests)
        .arg(utf8(remote::kApiVersion), utf8(remote::kCompanionVersion));
}

// The routes are typed here by hand; only the Bonjour type comes from the catalogue's header. A
// change to a route has to be repeated here. The empty string makes the blank line before the
// discovery hint.
QString CompanionPane::routeSheet() {
    return QStringList{
        QStringLiteral("GET  /v1/health \u00b7 /v1/info \u00b7 /v1/status"),
        QStringLiteral("GET  /v1/boards \u00b7 /v1/pads \u00b7 /v1/stacks"),
        QStringLiteral("POST /v1/go \u00b7 /v1/stop \u00b7 /v1/fade \u00b7 /v1/pause"),
        QStringLiteral("POST /v1/fire \u00b7 /v1/fire-selected"),
        QStringLiteral("POST /v1/select-board \u00b7 select-page \u00b7 select-stack \u00b7 workspace"),
        QStringLiteral("POST /v1/master-volume"),
        QStringLiteral("POST /v1/standby {\"delta\":\u00b11} \u00b7 /v1/reset-playhead"),
        QString(),
        QStringLiteral("Discover: Bonjour %1. Same Wi\u2011Fi required.").arg(utf8(remote::kBonjourType)),
    }
        .join(QLatin1Char('\n'));
}

// Every widget that refresh() touches has to exist before it is first called, so the signals are
// connected and the first refresh made at the end. The status, URL, Bonjour, error and footer
// labels start empty and get their text there.
CompanionPane::CompanionPane(RemoteControlService& remote, ShellState& shell, QWidget* parent)
    : QWidget(parent), remote_(remote), shell_(shell) {
    auto* column = settingsColumn(this, QStringLiteral("companionPane"));
    const QColor muted = toQColor(QVColor::muted);

    // ---- Pairing
    auto* host = column->add(new SettingsCard(
        QStringLiteral("Companion %1 \u00b7 pair phone").arg(utf8(remote::kCompanionVersion)),
        QStringLiteral("Same Wi\u2011Fi or Bluetooth \u00b7 fires this computer \u00b7 not the phone show")));
    enable_ = host->add(settingsToggle("Enable Companion host", QStringLiteral("companionEnabled"),
                                       [this](bool on) { remote_.setEnabled(on); }));
    bonjour_ = host->add(settingsToggle("Advertise on Bonjour", QStringLiteral("companionBonjour"),
                                        [this](bool on) { remote_.setAdvertiseBonjour(on); }));

    // Arrows step by one; a port can also be typed, as nobody steps from 7473 to 9000.
    port_ = settingsNumberField(kMinPort, kMaxPort, {}, QStringLiteral("companionPort"), [this](int port) {
        // The clamp keeps the cast from wrapping: 70000 would turn into port 4464 in 16 bits, but
        // is held at 65535.
        remote_.setPort(std::uint16_t(std::clamp(port, kMinPort, kMaxPort)));
    });
    // A port reads as 7473, not as 7,473 in a locale that groups digits.
    port_->setGroupSeparatorShown(false);
    host->addLayout(settingsRow(QStringLiteral("Port"), port_));

    auto* tokenBox = new QWidget;
    auto* tokenRow = new QHBoxLayout(tokenBox);
    tokenRow->setContentsMargins(0, 0, 0, 0);
    tokenRow->setSpacing(8);
    token_ = new QLineEdit;
    token_->setObjectName(QStringLiteral("companionToken"));
    token_->setPlaceholderText(QStringLiteral("required \u00b7 Generate makes one"));
    token_->setMaximumWidth(220);
    token_->setMinimumWidth(160);
    // The field starts masked; setRevealed() is the one place that changes this later.
    token_->setEchoMode(QLineEdit::Password);
    tokenRow->addWidget(token_);
    reveal_ = settingsButton(QStringLiteral("Show"), QStringLiteral("companionRevealToken"),
                             [this] { setRevealed(token_->echoMode() != QLineEdit::Normal); });
    generate_ = settingsButton(QStringLiteral("Generate"), QStringLiteral("companionGenerateToken"),
                               [this] { remote_.generateToken(); });
    // Copies the host's token rather than the field's text: Qt does not copy from a line edit in
    // Password mode, and the button has to work while the token is masked.
    copyToken_ = settingsButton(QStringLiteral("Copy"), QStringLiteral("companionCopyToken"),
                                [this] { copy(QString::fromStdString(remote_.token()), "Token copied"); });
    for (QPushButton* b : {reveal_, generate_, copyToken_})
        tokenRow->addWidget(b);
    host->addLayout(settingsRow(QStringLiteral("Auth token"), tokenBox));
    // textEdited fires for the operator's edits but not for setText(), so a token written by
    // refresh() is not sent back to the host. Each keystroke passes on the whole text, so the host
    // also gets half-typed tokens.
    connect(token_, &QLineEdit::textEdited, this, [this](const QString& t) { remote_.setToken(t.toStdString()); });

    // The host refuses every request while it has no token, so the note says so rather than invite an
    // open host.
    host->add(companionText(QStringLiteral("Phone sends header %1. A token is required: without one every request "
                                           "is refused.")
                                .arg(utf8(remote::kAuthHeader)),
                            11, QStringLiteral("companionTokenNote")));
    // Without a keyring the token is kept nowhere: the phone must be given the new one after a restart.
    tokenStorage_ = host->add(companionText(QStringLiteral("No keyring keeps the token on this computer: it lasts "
                                                           "until Quorvales quits. After a restart, enter the "
                                                           "new token on the phone."),
                                            11, QStringLiteral("companionTokenStorage")));
    // Replaces the muted colour that companionText() gave the label.
    paintStatus(tokenStorage_, QVChrome::warn);

    host->add(settingsDivider());

    status_ = plainLabel({}, QVFonts::system(13, QFont::DemiBold), muted, QStringLiteral("companionStatus"));
    host->addLayout(settingsRow(QStringLiteral("Status"), status_));

    auto* connectRow = new QHBoxLayout;
    connectRow->setSpacing(8);
    auto* connectText = new QVBoxLayout;
    connectText->setSpacing(2);
    connectText->addWidget(plainLabel(QStringLiteral("Connect URL"), QVFonts::system(11, QFont::Bold), muted));
    url_ = selectable(plainLabel({}, QVFonts::mono(12), QVChrome::text, QStringLiteral("companionURL")));
    connectText->addWidget(url_);
    connectRow->addLayout(connectText);
    connectRow->addStretch(1);
    copyURL_ = prominentButton(QStringLiteral("Copy URL"), toQColor(QVColor::accent));
    copyURL_->setObjectName(QStringLiteral("companionCopyURL"));
    // Inside a dialog, Enter pressed in another field must not trigger this button.
    copyURL_->setAutoDefault(false);
    connect(copyURL_, &QPushButton::clicked, this,
            [this] { copy(QString::fromStdString(remote_.listenURL()), "Companion URL copied"); });
    connectRow->addWidget(copyURL_, 0, Qt::AlignVCenter);
    host->addLayout(connectRow);

    // The caption and the name share one widget, so refresh() can hide the whole row with a single
    // call.
    bonjourRow_ = new QWidget;
    bonjourRow_->setObjectName(QStringLiteral("companionBonjourRow"));
    bonjourName_ =
        selectable(plainLabel({}, QVFonts::mono(12), QVChrome::text, QStringLiteral("companionBonjourName")));
    auto* bonjourLayout = settingsRow(QStringLiteral("Bonjour"), bonjourName_, bonjourRow_);
    bonjourRow_->setLayout(bonjourLayout);
    host->add(bonjourRow_);

    error_ = plainLabel({}, QVFonts::system(11), toQColor(QVColor::btnStop), QStringLiteral("companionError"));
    error_->setWordWrap(true);
    host->add(error_);

    footer_ = plainLabel({}, QVFonts::system(10), muted, QStringLiteral("companionFooter"));
    host->add(footer_);

    // ---- How to connect
    auto* guide = column->add(new SettingsCard(QStringLiteral("How to connect"),
                                               QStringLiteral("Board Fire is the first phone page \u00b7 Simple Call "
                                                              "is one switch away")));
    guide->add(companionText(
        QStringList{
            QStringLiteral("1. Enable Companion host on this computer. Same Wi\u2011Fi, or "
                           "Bluetooth nearby."),
            QStringLiteral("2. Open the companion app on the phone or tablet and choose Nearby, "
                           "Bluetooth, or paste the URL"),
            QStringLiteral("3. Enter the token"),
            QStringLiteral("4. Board fires pads. Call is GO, Fade, Stop, and standby"),
        }
            .join(QLatin1Char('\n')),
        12, QStringLiteral("companionGuide")));
    guide->add(companionText(QStringLiteral("This host drives only this computer's show; it is not the separate "
                                            "stand-alone phone show."),
                             11, QStringLiteral("companionGuideNote")));

    // ---- Routes
    auto* routes = column->add(
        new SettingsCard(QStringLiteral("Host contract %1").arg(utf8(remote::kApiVersion)),
                         QStringLiteral("HTTP paths use /v1/\u2026 for stability \u2014 product is Companion %1")
                             .arg(utf8(remote::kCompanionVersion))));
    auto* sheet = selectable(plainLabel(routeSheet(), QVFonts::mono(11), muted, QStringLiteral("companionRoutes")));
    routes->add(sheet);

    // The loop deduces one type for the whole list, so each signal in it needs the same signature;
    // one with different parameters needs its own connect. Any of them redraws the full pane, so
    // refresh() has to stay cheap and free of calls that change the host.
    for (auto signal : {&RemoteControlService::enabledChanged, &RemoteControlService::portChanged,
                        &RemoteControlService::tokenChanged, &RemoteControlService::advertiseBonjourChanged,
                        &RemoteControlService::listeningChanged, &RemoteControlService::lastErrorChanged,
                        &RemoteControlService::lastClientChanged, &RemoteControlService::requestCountChanged,
                        &RemoteControlService::bonjourNameChanged, &RemoteControlService::tokenStorageChanged})
        connect(&remote_, signal, this, &CompanionPane::refresh);
    // The signals report later changes only, so the present values are read once here.
    refresh();
}

// The token is loaded before the refresh, so this showing already has it, whether or not the load
// emits a signal.
void CompanionPane::showEvent(QShowEvent* event) {
    remote_.loadToken();
    refresh();
    QWidget::showEvent(event);
}

// Qt also sends this event when a parent of the visible pane is hidden, so leaving the hub masks
// the token as well.
void CompanionPane::hideEvent(QHideEvent* event) {
    setRevealed(false);
    QWidget::hideEvent(event);
}

// The button names what the next press does: "Hide" while the token is readable, "Show" while it
// is masked. The button's handler works out the new state from the echo mode, so the two must
// change together.
void CompanionPane::setRevealed(bool on) {
    token_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    showText(reveal_, on ? QStringLiteral("Hide") : QStringLiteral("Show"));
}

// Serves the token and the URL. The status message is a fixed text and does not include the value,
// so copying a masked token does not put it on screen.
void CompanionPane::copy(const QString& value, const char* status) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(value);
    shell_.setStatusMessage(status);
}

void CompanionPane::refresh() {
    setQuietly(enable_, remote_.enabled());
    setQuietly(bonjour_, remote_.advertiseBonjour());
    // The port is widened to int because std::clamp needs all three arguments to be of one type.
    setQuietly(port_, std::clamp(int(remote_.port()), kMinPort, kMaxPort));
    const QString token = QString::fromStdString(remote_.token());
    // While the operator types, the host's token equals the field and the text is left alone;
    // setting it again would send the cursor to the end after each key.
    if (token_->text() != token) {
        // Only a token the operator did not type (Generate, the keyring, enabling) differs from the field.
        const QSignalBlocker quiet(token_);
        token_->setText(token);
    }
    // An empty token would only wipe the clipboard and still report a copy.
    copyToken_->setEnabled(!token.isEmpty());
    tokenStorage_->setVisible(!remote_.tokenPersistent());

    // Read once, so the status text and its colour describe the same state.
    const bool listening = remote_.isListening();
    showText(status_, statusText(listening, remote_.enabled()));
    paintStatus(status_, listening ? toQColor(QVColor::playlist) : toQColor(QVColor::muted));
    showText(url_, QString::fromStdString(remote_.listenURL()));
    bonjourRow_->setVisible(remote_.advertiseBonjour());
    showText(bonjourName_, QString::fromStdString(remote_.bonjourName()) + QStringLiteral(" \u00b7 ") +
                               utf8(RemoteControlService::kServiceType));
    // Without an error the label is hidden and also emptied, so errorLabel() does not return an
    // old message.
    const auto& error = remote_.lastError();
    error_->setVisible(error.has_value());
    showText(error_, error ? QString::fromStdString(*error) : QString());
    showText(footer_, footerText(QString::fromStdString(remote_.lastClient()), remote_.requestCount()));
}

} // namespace qv
