/*
 * Builds a strip of fixed height with a placeholder on the left and the store's status message on
 * the right. The label is filled once at construction and then again whenever the shell state
 * signals a new message.
 */
#include "app/StatusDockStandIn.h"

#include <QHBoxLayout>
#include <QLabel>

#include "shell/PlaceholderPanel.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"

namespace qv::app {

StatusDockStandIn::StatusDockStandIn(AppStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName("TransportDockStandIn");
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 14, 0);
    row->addWidget(
        new PlaceholderPanel(tr("Transport dock"), tr("stop, pause, play-mode chips and output devices"), this), 1);
    status_ = new ElidedLabel(this);
    // The fixed object name lets the label be looked up from outside, for example with findChild.
    status_->setObjectName(kStatusLineName);
    status_->setFont(QVFonts::system(12, QFont::Medium));
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, QVChrome::text);
    status_->setPalette(palette);
    status_->setTextInteractionFlags(Qt::NoTextInteraction);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long message is cut with "…" rather than widening the window; its tooltip is the whole text.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The same stretch of 1 as the placeholder's: the ignored width hint leaves the label with the
    // share the row gives it.
    row->addWidget(status_, 1);
    // Holds the store by reference, so the store must outlive its use here. The connection has the
    // dock as its context and ends with it.
    const auto follow = [this, &store] { status_->setFullText(QString::fromStdString(store.shell().statusMessage())); };
    connect(&store.shell(), &ShellState::statusMessageChanged, this, follow);
    // A message set before the dock existed would otherwise stay unseen until the next change.
    follow();
}

} // namespace qv::app
