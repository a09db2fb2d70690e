/*
 * Lays out the video desk as one scrolling column: what is on screen, the transport buttons with
 * the mute switch, and the display editor. Actions go out through the surface controller and the
 * clocks, while the state shown comes back through refresh(), which reads the controller's label
 * and the document's options. Signals from the controller and the document call refresh(), so
 * changes made elsewhere appear here too.
 */
#include "stage/videodesk/VideoDeskView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/videodesk/DeskControls.h"
#include "stage/videodesk/VideoDisplayEditor.h"
#include "stage/videodesk/VideoNowPlayingCard.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    return ShellStyle::label(text, QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 1.2), desk::muted, parent);
}

} // namespace

// The document, clocks and controller are held by reference and must outlive the view.
VideoDeskView::VideoDeskView(ShowDocument& document, Clocks& clocks, SurfacePushController& outputs, QWidget* parent)
    : QWidget(parent), document_(document), clocks_(clocks), outputs_(outputs) {
    setObjectName(QStringLiteral("VideoDeskView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, which is why no horizontal scroll bar is
    // offered.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the column does not change width when its content grows past the view.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll area and its content are transparent so that the ground drawn in paintEvent()
    // shows through.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll_);

    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("VideoDeskContent"));
    content->setStyleSheet(QStringLiteral("#VideoDeskContent { background: transparent; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(22);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(ShellStyle::label(QStringLiteral("VIDEO"), QVFonts::tracked(QVFonts::mono(13, QFont::Bold), 2),
                                        desk::muted, content));
    header->addWidget(ShellStyle::label(QStringLiteral("What\u2019s on screen. Sound cues keep playing."),
                                        QVFonts::system(15), desk::muted, content));
    column->addLayout(header);

    auto* onScreen = new QVBoxLayout;
    onScreen->setSpacing(10);
    onScreen->addWidget(sectionLabel(QStringLiteral("ON SCREEN"), content));
    // The card starts with the engine of this moment and is given the new one whenever
    // videoEngineChanged arrives.
    card_ = new VideoNowPlayingCard(outputs_.videoEngine(), content);
    onScreen->addWidget(card_);
    column->addLayout(onScreen);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(12);
    stopAll_ = desk::button(QStringLiteral("Stop all picture"), true, content);
    connect(stopAll_, &QVButton::clicked, this, [this] { outputs_.stopAll(); });
    dsm_ = desk::button(QStringLiteral("Push DSM"), false, content);
    connect(dsm_, &QVButton::clicked, this, [this] {
        outputs_.pushOrCloseDsm();
        // Brings the label up to date at once, without relying on windowsChanged; a second refresh
        // finds nothing to alter.
        refresh();
    });
    transport->addWidget(stopAll_);
    transport->addWidget(dsm_);
    transport->addStretch(1);
    transport->addSpacing(8);
    transport->addWidget(
        ShellStyle::label(QStringLiteral("Mute soundtrack"), QVFonts::system(13), QVChrome::text, content));
    mute_ = new desk::Switch(content);
    mute_->setAccessibleName(QStringLiteral("Mute soundtrack"));
    // Connected to clicked rather than toggled: setChecked() in refresh() emits only toggled, so
    // showing the document's state does not send it back as a new command.
    connect(mute_, &desk::Switch::clicked, this, [this](bool muted) { clocks_.setVideoSoundtrackMuted(muted); });
    transport->addWidget(mute_);
    column->addLayout(transport);

    auto* displays = new QVBoxLayout;
    displays->setSpacing(10);
    displays->addWidget(sectionLabel(QStringLiteral("DISPLAYS"), content));
    editor_ = new VideoDisplayEditor(outputs_, clocks_, content);
    displays->addWidget(editor_);
    column->addLayout(displays);
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    scroll_->setWidget(content);

    connect(&outputs_, &SurfacePushController::windowsChanged, this, &VideoDeskView::refresh);
    connect(&outputs_, &SurfacePushController::videoEngineChanged, this,
            [this] { card_->setEngine(outputs_.videoEngine()); });
    connect(&document_, &ShowDocument::showOptionsChanged, this, &VideoDeskView::refresh);
    // Until this call the button has its placeholder text and the switch is off, whatever the
    // document says.
    refresh();
}

// Only differences are applied, so it may be called often and from several signals.
void VideoDeskView::refresh() {
    const QString label = QString::fromUtf8(outputs_.dsmButtonLabel());
    if (dsm_->text() != label) {
        dsm_->setText(label);
        // The new text may need another width, so the layout is told to ask for the size again.
        dsm_->updateGeometry();
    }
    const bool muted = document_.showOptions().dsmMuteVideoAudio;
    // A click flips the switch before the document has answered; if the option then differs, the
    // next refresh sets the switch back to it.
    if (mute_->isChecked() != muted) {
        mute_->setChecked(muted);
        mute_->update();
    }
}

void VideoDeskView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), desk::appBg);
}

} // namespace qv
