/*
 * Lays out one row of title, slider and value text and decides which number the row shows. While
 * the slider is dragged its live handler fills drag_, which takes precedence over held_; the
 * commit handler moves the released value into held_ and clears drag_. Outside a drag, setValue()
 * feeds the owner's value into held_ and on to the slider.
 */
#include "audio_editor/views/LiveParamSlider.h"

#include "audio_editor/views/EditorGrabSlider.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace qv::audioeditor {

// The format is kept as a pointer, not copied, so the string must outlive the row, as a literal
// does.
LiveParamSlider::LiveParamSlider(const QString& title, double value, double lo, double hi, const char* format,
                                 std::function<void(double)> onLive, std::function<void(double)> onCommit,
                                 QWidget* parent)
    : QWidget(parent), format_(format), held_(std::isfinite(value) ? value : lo), onLive_(std::move(onLive)),
      onCommit_(std::move(onCommit)) {
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    title_ = themed::makeLabel(title, QVFonts::system(11, QFont::Medium), toQColor(QVColor::muted), this);
    // Title and value text have fixed widths, so the sliders of stacked rows line up and do not
    // resize as the digits change.
    title_->setFixedWidth(52);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(title_);
    slider_ = new EditorGrabSlider(lo, hi, this);
    slider_->setMinimumWidth(40);
    slider_->adopt(held_);
    slider_->setLiveHandler([this](double v) {
        drag_ = v;
        editing_ = true;
        show();
        if (onLive_) onLive_(v);
    });
    slider_->setCommitHandler([this](double v) {
        // Cleared before onCommit_ runs, so that an owner calling setValue() from inside it is
        // heard.
        editing_ = false;
        held_ = v;
        drag_.reset();
        show();
        if (onCommit_) onCommit_(v);
    });
    row->addWidget(slider_, 1);
    value_ = themed::makeLabel(QString(), QVFonts::mono(10, QFont::DemiBold), toQColor(QVColor::muted), this);
    value_->setFixedWidth(58);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value_);
    show();
}

QString LiveParamSlider::valueText() const { return QString::asprintf(format_, shownValue()); }

void LiveParamSlider::setValue(double value) {
    // A drag owns the row until its commit; the model then catches up with the released value.
    if (editing_ || !std::isfinite(value)) return;
    // Measured from held_, so small steps add up: at 0.5, a model value of 0.5005 is ignored and a
    // following 0.5012 is taken.
    if (std::abs(value - held_) > kFollowTolerance) held_ = value;
    slider_->adopt(held_);
    show();
}

void LiveParamSlider::show() { value_->setText(valueText()); }

} // namespace qv::audioeditor
