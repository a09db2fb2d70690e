#pragma once
// The Audio Patch window's bus mix strip: a 260 px column with one level card per bus of the show options
// (in stored order): the bus's name, a 1 kHz test tone, mute, level with its readout, the enable switch and
// where the bus is patched. Levels, mutes and enable switches reach the engine's bus gains at once, in
// draft mode too, and are no patch edit; a rename is. No state of its own but a name being typed; the strip
// paints its own ground (the panel colour).
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "shell/top/PatchViewContext.h"
#include "model/AudioBusId.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace qv {

struct AudioBusChannel;
struct AudioIoConfig;
class InstrumentVolumeFader;

namespace patch {
class RedrawLater;
}

class BusMixStrip final : public QWidget {
    Q_OBJECT
public:
    BusMixStrip(PatchViewContext ctx, QWidget* parent = nullptr);

    static constexpr int kWidth = 260;

    /// "→ Out 1+2", or "not patched" for a bus without outputs.
    static QString routeSummary(const AudioIoConfig& io, AudioBusId bus);
    /// The level as a whole percentage, cut toward zero ("99" for 0.999); a dash for a level that is not a number.
    static QString levelReadout(float volume);

    /// The controls of one bus's card.
    struct Card {
        QWidget* card = nullptr;
        QLineEdit* name = nullptr;
        QAbstractButton* tone = nullptr;
        QAbstractButton* mute = nullptr;
        InstrumentVolumeFader* level = nullptr;
        QLabel* readout = nullptr;
        QAbstractButton* enable = nullptr;
        QLabel* route = nullptr;
    };
    /// Null when the show options hold no such bus.
    const Card* card(AudioBusId bus) const;
    QScrollArea* scrollArea() const { return scroll_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void redraw();
    Card makeCard(AudioBusId bus);
    void showCard(Card& card, const AudioBusChannel& bus);

    PatchViewContext ctx_;
    patch::RedrawLater* later_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    std::vector<AudioBusId> order_;
    std::map<AudioBusId, Card> cards_;
    /// The fader held by the pointer has moved since it was pressed: its release saves the options.
    QPointer<QObject> movedFader_;
};

} // namespace qv
