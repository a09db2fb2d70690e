#pragma once
// The editors' vertical fader: a groove, a blue fill up to the thumb and a white round thumb. The value
// follows the pointer linearly over the range (no steps, snapping or taper); a press anywhere sets the
// value from its height. The fader owns the shown value during a gesture, so the thumb follows the
// pointer without a round trip through the caller, and it keeps the released value until the caller's
// echo comes close to it. It takes no keyboard, wheel or context-menu input and never animates.
#include <QWidget>

#include <functional>
#include <string>

#include "shell/widgets/GrabGesture.h"

namespace qv {

/// The vertical span the thumb travels, in the fader's coordinates (y grows downward).
struct FaderTrack {
    double minY = 0;
    double maxY = 0;
    double height = 0;
};

/// Insets above 45 % of the height are cut to 45 %; the track is never shorter than 8, even if it then
/// reaches past the bottom edge.
FaderTrack faderTrack(double viewHeight, double insetTop, double insetBottom);
/// The value a pointer at height y sets: the top of the track gives hi, the bottom lo; a pointer beyond
/// either end gives that end's value. Not rounded.
double faderValueAt(double y, const FaderTrack& track, double lo, double hi);
/// Where the value sits between lo (0) and hi (1) for drawing; NaN, an empty or reversed range give 0.
double faderFraction(double value, double lo, double hi);
/// The thumb's centre for a value.
double faderThumbY(double value, const FaderTrack& track, double lo, double hi);

/// Decibel readouts of the editors' faders, printf-style like the rest of their value texts.
enum class DecibelText {
    whole,        ///< "-6 dB"
    signedTenth,  ///< "+1.5 dB"
    tenth,        ///< "-3.0 dB"
    hundredth,    ///< "-0.10 dB"
};
std::string decibelText(double db, DecibelText style);

class ProfessionalFader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 28;

    struct Config {
        double lo = 0;
        double hi = 1;
        /// The fixed height when the fader does not fill its bounds.
        double height = 100;
        bool fillsBounds = false;
        /// Room kept free above and below the track (the thumb overhangs the track's ends by 7).
        double trackInsetTop = 0;
        double trackInsetBottom = 0;
    };

    explicit ProfessionalFader(const Config& config, QWidget* parent = nullptr);

    /// Called once when a press starts a gesture.
    void setGrabHandler(std::function<void()> onGrab) { onGrab_ = std::move(onGrab); }
    /// Called with every value of a press and a drag. With it set, the commit handler hears only the
    /// release; without it, the commit handler hears every step too.
    void setLiveHandler(std::function<void(double)> onLive) { onLive_ = std::move(onLive); }
    /// Writes the caller's value (the binding).
    void setCommitHandler(std::function<void(double)> onCommit) { onCommit_ = std::move(onCommit); }

    void setRange(double lo, double hi);
    void setTrackInsets(double top, double bottom);

    /// A value from the caller. Ignored during a drag; after a release, ignored until one comes within
    /// 0.05 of the released value, so a stale echo does not pull the thumb back.
    void adopt(double value);

    double displayed() const { return displayed_; }
    bool dragging() const { return gesture_.dragging(); }
    bool holding() const { return gesture_.holding(); }
    FaderTrack track() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void push(double y, bool commit);

    Config config_;
    std::function<void()> onGrab_;
    std::function<void(double)> onLive_;
    std::function<void(double)> onCommit_;
    double displayed_ = 0;
    GrabGesture gesture_;
};

} // namespace qv
