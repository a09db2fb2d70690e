/*
 * Shows the engine's now-playing list as a column of panels, thrown away and built anew at each
 * publication. A "Stop" click only asks the engine; the row goes when the engine publishes its
 * changed list and refresh runs. panels_ and rows_ describe the same widgets and are cleared and
 * filled together.
 */
#include "stage/videodesk/VideoNowPlayingCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "stage/video/VideoEngine.h"
#include "stage/videodesk/DeskControls.h"

namespace qv {

VideoNowPlayingCard::VideoNowPlayingCard(VideoEngine* engine, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VideoNowPlayingCard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    empty_ = ShellStyle::label(QStringLiteral("Nothing on screen"), QVFonts::system(18, QFont::Medium), desk::muted, this);
    empty_->setContentsMargins(0, 8, 0, 8);
    column_->addWidget(empty_);
    // Last, because it runs refresh, which uses the column and the empty text.
    setEngine(engine);
}

void VideoNowPlayingCard::setEngine(VideoEngine* engine) {
    // The kept handles can be cut even when the old engine is already gone, and on the first call,
    // when they are still empty, this does nothing.
    disconnect(published_);
    disconnect(gone_);
    engine_ = engine;
    if (engine) {
        published_ = connect(engine, &VideoEngine::nowPlayingChanged, this, &VideoNowPlayingCard::refresh);
        // An engine that goes takes its rows with it.
        gone_ = connect(engine, &QObject::destroyed, this, &VideoNowPlayingCard::refresh);
    }
    // Shows the new engine's list at once instead of waiting for its next publication; with null
    // it clears the rows.
    refresh();
}

void VideoNowPlayingCard::refresh() {
    // Later: a row's own "Stop" may be what changed the list, and its click is still running.
    for (const auto& panel : panels_)
        if (panel) {
            column_->removeWidget(panel);
            panel->hide();
            panel->deleteLater();
        }
    panels_.clear();
    rows_.clear();

    // A lasting empty list for the reference below to bind to when there is no engine.
    static const std::vector<VideoNowPlaying> nothing;
    // engine_ is already null when destroyed is emitted, so a refresh set off by an engine's end
    // takes the empty list.
    const auto& playing = engine_ ? engine_->nowPlaying() : nothing;
    empty_->setVisible(playing.empty());
    for (const VideoNowPlaying& entry : playing) {
        auto* panel = new desk::Panel(this);
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(14, 14, 14, 14);
        line->setSpacing(16);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* title = new LineLimitedLabel(2, panel);
        title->setFont(QVFonts::system(20, QFont::DemiBold));
        title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QVChrome::text.name()));
        // An untitled video still gets a readable row.
        title->setFullText(entry.title.empty() ? QStringLiteral("Video") : QString::fromStdString(entry.title));
        auto* surface = ShellStyle::label(QString::fromStdString(entry.surface), QVFonts::system(13, QFont::Medium),
                                          desk::muted, panel);
        texts->addWidget(title);
        texts->addWidget(surface);
        line->addLayout(texts, 1);
        line->addSpacing(12);
        auto* stop = desk::button(QStringLiteral("Stop"), false, panel);
        // Copied, as entry belongs to the engine's list, which may have changed by the time of the
        // click.
        const Uuid id = entry.id;
        connect(stop, &QVButton::clicked, this, [this, id] {
            // Checked at the click: the engine may have gone since the row was built.
            if (engine_) engine_->stop(id);
        });
        line->addWidget(stop, 0, Qt::AlignVCenter);
        column_->addWidget(panel);
        panels_.emplace_back(panel);
        // These pointers belong to the panel and last only until a later refresh deletes it, so
        // rows() must be read again after each one.
        rows_.push_back({id, title, surface, stop});
    }
}

} // namespace qv
