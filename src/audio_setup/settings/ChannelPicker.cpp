/*
 * Fills a combo box with output channels and passes on the operator's choice. Each item carries
 * its channel number as data, so callers deal in channels and not in list positions, which shift
 * when "Mono" or the dash comes first.
 */
#include "audio_setup/settings/ChannelPicker.h"

#include <QSignalBlocker>

namespace qv::patch {

ChannelPicker::ChannelPicker(bool allowMono, Commit commit, QWidget* parent)
    : QComboBox(parent), allowMono_(allowMono), commit_(std::move(commit)) {
    setAccessibleName(QStringLiteral("Channel"));
    // activated is the operator's choice alone; a redraw's setCurrentIndex does not raise it.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // On the right side index 1 is "Out 1", whose data is channel 0.
        if (commit_) commit_(itemData(index).toLongLong());
    });
}

void ChannelPicker::setChannels(int count, std::int64_t selected) {
    const QSignalBlocker quiet(this);
    // Once a left channel is chosen, the next call finds `dash` false and rebuilds the list
    // without that item.
    const bool dash = !allowMono_ && selected < 0;
    if (count != count_ || dash != dash_) {
        clear();
        if (allowMono_) addItem(QStringLiteral("Mono"), qlonglong(-1));
        if (dash) addItem(QStringLiteral("\u2014"), qlonglong(-1));
        for (int c = 0; c < count; ++c)
            addItem(QStringLiteral("Out %1").arg(c + 1), qlonglong(c));
        count_ = count;
        dash_ = dash;
    }
    // Any value below 0 is "no channel"; a channel past the offer shows nothing.
    setCurrentIndex(findData(qlonglong(selected < 0 ? -1 : selected)));
}

// Without an item, currentData() is empty and would convert to 0, the value of "Out 1".
std::int64_t ChannelPicker::selected() const { return currentIndex() < 0 ? -1 : currentData().toLongLong(); }

ChannelPicker* channelPicker(int count, std::int64_t selected, bool allowMono, ChannelPicker::Commit commit,
                             QWidget* parent) {
    auto* picker = new ChannelPicker(allowMono, std::move(commit), parent);
    picker->setChannels(count, selected);
    return picker;
}

} // namespace qv::patch
