#include "audio_editor/views/MiniDawClipBlock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

MiniDawClipBlock::MiniDawClipBlock(MiniDawEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {}

double MiniDawClipBlock::blockWidth(const ClipBlockInputs& in) {
    const double w = in.clip.duration * in.pixelsPerSecond;
    return std::isfinite(w) ? std::max(w, 40.0) : 40.0;
}

double MiniDawClipBlock::blockHeight(const ClipBlockInputs& in) { return std::max(in.laneHeight - 6, 32.0); }

void MiniDawClipBlock::setInputs(const ClipBlockInputs& inputs, const ClipCallbacks& callbacks) {
    in_ = inputs;
    cb_ = callbacks;
    resize(int(std::lround(blockWidth(in_))), int(std::lround(blockHeight(in_))));
    update();
}

void MiniDawClipBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), in_.selected ? QColor(43, 108, 176, 217) : QColor(60, 60, 70, 217));
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(in_.clip.name));
}

} // namespace qv::audioeditor
