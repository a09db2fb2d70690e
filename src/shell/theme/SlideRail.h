#pragma once
// A side rail that slides in and out: open, it is `railWidth` wide and shows its content at that width;
// closed, it takes no width, gets no clicks and is hidden. The content is pinned to the side away from
// the window edge, so a closing rail slides out towards its own edge. While motion is frozen (a splitter
// drag) every change applies at once. The content fades with the slide: out as it closes, in as it opens.
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace qv {

enum class HorizontalEdge { leading, trailing };

class SlideRail : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownWidth READ shownWidth WRITE setShownWidth)
public:
    SlideRail(HorizontalEdge edge, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    HorizontalEdge edge() const { return edge_; }
    bool isOpen() const { return open_; }
    double railWidth() const { return width_; }
    bool freezeMotion() const { return freeze_; }

    /// Opens or closes the rail, sliding with the rail curve unless motion is frozen.
    void setOpen(bool open);
    /// The content's width; an open rail follows it at once.
    void setRailWidth(double width);
    void setFreezeMotion(bool freeze);

    /// The width the rail takes now (moves during a slide).
    double shownWidth() const { return shown_; }
    void setShownWidth(double width);
    /// The content's opacity now: 1 at rest, the share of the width shown while a slide runs.
    double contentOpacity() const;

signals:
    void shownWidthChanged();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void placeContent();
    void followFade();

    HorizontalEdge edge_;
    QWidget* content_;
    bool open_ = true;
    double width_ = 200;
    double shown_ = 200;
    bool freeze_ = false;
    double slideTarget_ = 200;
    // Only while a slide runs: an effect left on would render the content through an offscreen pass. The
    // content owns it (and deletes it when given another).
    QPointer<QGraphicsOpacityEffect> fade_;
};

} // namespace qv
