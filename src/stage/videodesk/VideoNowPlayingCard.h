#pragma once
// The video desk's "on screen" list: one row per pad whose video is up (title, display, "Stop"), in the
// order the engine started them, or "Nothing on screen". It follows the engine's publications; without an
// engine nothing is on screen.
//
// Threads: main thread.
#include <QPointer>
#include <QWidget>

#include <vector>

#include "platform/core/Uuid.h"

class QLabel;
class QVBoxLayout;

namespace qv {

class QVButton;
class VideoEngine;

class VideoNowPlayingCard final : public QWidget {
    Q_OBJECT
public:
    explicit VideoNowPlayingCard(VideoEngine* engine, QWidget* parent = nullptr);

    /// Follows another engine (or none).
    void setEngine(VideoEngine* engine);

    struct Row {
        Uuid id;
        QLabel* title = nullptr;
        QLabel* surface = nullptr;
        QVButton* stop = nullptr;
    };
    const std::vector<Row>& rows() const { return rows_; }
    QLabel* emptyText() const { return empty_; }

    /// Rebuilds the rows from the engine.
    void refresh();

private:
    QPointer<VideoEngine> engine_;
    QMetaObject::Connection published_;
    QMetaObject::Connection gone_;
    QVBoxLayout* column_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<Row> rows_;
    std::vector<QPointer<QWidget>> panels_;
};

} // namespace qv
