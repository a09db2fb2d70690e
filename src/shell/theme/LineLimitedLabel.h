#pragma once
// A label of word-wrapped lines, at most a given number: what does not fit ends the last line with "…",
// and the whole text is always its tooltip. Its height follows its width, so a layout gives it the lines
// it needs and no more.
#include <QLabel>
#include <QString>
#include <QStringList>

namespace qv {

class LineLimitedLabel : public QLabel {
    Q_OBJECT
public:
    LineLimitedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    /// The lines drawn at `width`.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void wrap();

    int maxLines_;
    QString full_;
};

} // namespace qv
