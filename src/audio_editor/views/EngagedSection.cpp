/*
 * Keeps two booleans apart, the owner's value enabled_ and the shown state on_, and brings every
 * change of the shown state through show(). A click on the switch reaches show(), which updates
 * the widgets, emits shownChanged and requests a hand-over; handOverShown() then passes on_ to
 * apply_ if the two still differ. The owner answers through setEngaged(), which shows its value
 * without calling apply_.
 */
#include "audio_editor/views/EngagedSection.h"

#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv::audioeditor {

namespace {
const QColor kEngagedOnText{43, 182, 110};
}

EngagedSection::EngagedSection(const QString& title, bool enabled, std::function<void(bool)> apply, QWidget* content,
                               QWidget* parent)
    : QWidget(parent), enabled_(enabled), on_(enabled), apply_(std::move(apply)), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 4);
    header->setSpacing(8);
    // On a narrow window the title gives way to its switch, cut short with the whole of it in the tooltip.
    auto* name = themed::makeElidedLabel(title, QVFonts::system(12, QFont::DemiBold), toQColor(QVColor::text), this);
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(name, 1);
    header->addSpacing(6);
    state_ = themed::makeLabel(QString(), QVFonts::system(10, QFont::Bold), toQColor(QVColor::muted), this);
    state_->setFixedWidth(26);
    state_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(state_);
    switch_ = new InstantSwitch(this);
    switch_->setHandler([this](bool on) { show(on); });
    header->addWidget(switch_);
    column->addLayout(header);
    if (content_) {
        content_->setParent(this);
        column->addWidget(content_);
    }

    fade_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade_);
    switch_->setOn(on_);
    show(on_);
}

double EngagedSection::shownOpacity() const { return fade_->opacity(); }

void EngagedSection::show(bool on) {
    const bool changed = on != on_;
    on_ = on;
    switch_->setOn(on_);
    state_->setText(on_ ? QStringLiteral("On") : QStringLiteral("Off"));
    themed::setLabelColor(state_, on_ ? kEngagedOnText : toQColor(QVColor::muted));
    fade_->setOpacity(on_ ? 1.0 : kOffOpacity);
    // At full opacity the effect is switched off, so the section paints directly instead of
    // through an offscreen image.
    fade_->setEnabled(!on_);
    // The constructor's call ends here, so building a section emits nothing and requests nothing.
    if (!changed) return;
    emit shownChanged(on_);
    if (on_ == enabled_) return;
    handOver_.request();
}

void EngagedSection::handOverShown() {
    // Compared again because on_ may have moved since the request: with enabled_ false, two quick
    // clicks go to true and back to false, and apply_ is not called.
    if (apply_ && on_ != enabled_) apply_(on_);
}

void EngagedSection::setEngaged(bool enabled) {
    if (enabled == enabled_) return;
    // Stored before show(), so that on_ equals enabled_ in there and the owner's own change is not
    // handed back to it.
    enabled_ = enabled;
    if (on_ != enabled_) show(enabled_);
}

} // namespace qv::audioeditor
