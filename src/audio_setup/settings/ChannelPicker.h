#pragma once
// The channel picker of a bus row: "Out 1" … "Out n", with "Mono" first on the right side, or "—" on the
// left while the bus has no left channel. It reports only the operator's pick; a redraw from the store
// never calls back.
#include <QComboBox>

#include <cstdint>
#include <functional>

namespace qv::patch {

class ChannelPicker final : public QComboBox {
    Q_OBJECT
public:
    /// −1 is the value of "Mono" and "—".
    using Commit = std::function<void(std::int64_t channel)>;

    ChannelPicker(bool allowMono, Commit commit, QWidget* parent = nullptr);

    /// Offers `count` channels and shows `selected`; a value not offered shows no item. Items are rebuilt
    /// only when the offer changes.
    void setChannels(int count, std::int64_t selected);
    /// The value of the item shown; −1 when none is.
    std::int64_t selected() const;

private:
    bool allowMono_;
    Commit commit_;
    int count_ = -1;
    bool dash_ = false;
};

/// A picker over `count` channels showing `selected`, calling `commit` with the operator's pick.
ChannelPicker* channelPicker(int count, std::int64_t selected, bool allowMono, ChannelPicker::Commit commit,
                             QWidget* parent = nullptr);

} // namespace qv::patch
