#pragma once
// A one-line label that never drops part of its text silently: where its width is too small the text is
// cut with "…", and the whole text is always its tooltip; a click on a cut text shows it whole at once. It
// asks its layout for the whole text's width and gives way down to a few characters, so it takes the room
// that is left and no more. Given more lines, a text too wide for one wraps onto as many of them as the
// height its layout gives holds, the last one cut; its height hint stays one line, so no text makes the
// row it stands in grow.
#include <QLabel>

namespace qv {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    /// The whole text; text() is what is shown of it.
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    bool isElided() const { return elided_; }
    /// At most this many lines (1 unless set), where the label's height holds them.
    void setMaxLines(int lines);
    /// The lines the label's height holds now, at most the maximum.
    int linesHeld() const;
    /// The least width (frame included) at which the whole text shows uncut on `lines` lines.
    int widthForLines(int lines) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void elide();
    /// What of the text shows in `room` pixels on at most `lines` lines; `cut` says whether any is left out.
    QString fitted(int room, int lines, bool& cut) const;
    int textWidth(const QString& text) const;

    QString full_;
    int maxLines_ = 1;
    bool elided_ = false;
};

} // namespace qv
