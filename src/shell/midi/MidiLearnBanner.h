#pragma once
// The strip over the top of the workspace while a MIDI learn waits: a piano-keys symbol, the store's
// banner text (at most two lines, the rest cut with "…") and Cancel, which ends the learn. It slides down
// from its top edge with a fade as a text arrives and back up as it goes (keeping the last text while it
// leaves); with no text and at rest it is hidden. Its window gives it its own room above the workspace, so
// it covers nothing. The click on Cancel that closes it never reaches what moves into its place: the
// second press of a double click lands on a guard left there. It owns no state: it follows the
// store's midiLearnBanner.
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace qv {

class LineLimitedLabel;
class MotionValue;
class Playback;
class QVButton;

class MidiLearnBanner : public QWidget {
    Q_OBJECT
public:
    explicit MidiLearnBanner(Playback& playback, QWidget* parent = nullptr);

    /// The text shown (the leaving text while the banner slides out), and its label.
    LineLimitedLabel* textLabel() const { return text_; }
    QVButton* cancelButton() const { return cancel_; }
    QLabel* symbol() const { return symbol_; }
    /// The rounded strip itself.
    QWidget* strip() const { return card_; }
    /// 0 gone … 1 fully in; the room taken and the opacity follow it.
    MotionValue* presence() const { return presence_; }
    /// The banner's opacity now: 1 at rest, the presence while it slides.
    double opacity() const;
    /// The height the banner takes when fully in, at its current width.
    int fullHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void follow();
    /// The full height at the current width and text.
    void measure();
    void place();

    Playback& playback_;
    QWidget* slide_;
    QWidget* card_;
    QLabel* symbol_;
    LineLimitedLabel* text_;
    QVButton* cancel_;
    MotionValue* presence_;
    // Only while it moves: left on, it would draw the strip through an offscreen pass.
    QPointer<QGraphicsOpacityEffect> fade_;
    /// Takes the rest of the click that Cancel closed the banner with.
    QPointer<QWidget> guard_;
    int full_ = 0;
};

} // namespace qv
