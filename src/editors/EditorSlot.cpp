#include "editors/EditorSlot.h"

#include <QLayout>
#include <QTimer>

namespace qv {

EditorSlot::EditorSlot(QWidget* area, int intervalMs, QObject* parent)
    : QObject(parent), area_(area), timeline_(new QTimer(this)) {
    timeline_->setInterval(intervalMs);
    connect(timeline_, &QTimer::timeout, this, [this] {
        sync();
        if (onTick_) onTick_();
    });
}

void EditorSlot::setEditor(QWidget* editor, std::function<void()> sync) {
    if (editor_) editor_->deleteLater();
    editor_ = editor;
    sync_ = std::move(sync);
    if (!editor_) return;
    area_->layout()->addWidget(editor_);
    this->sync();
}

void EditorSlot::sync() const {
    if (editor_ && sync_) sync_();
}

void EditorSlot::follow(bool sounding) {
    if (sounding && !timeline_->isActive()) timeline_->start();
    if (!sounding && timeline_->isActive()) {
        timeline_->stop();
        sync();
        if (onTick_) onTick_();
    }
}

bool EditorSlot::following() const { return timeline_->isActive(); }

} // namespace qv
