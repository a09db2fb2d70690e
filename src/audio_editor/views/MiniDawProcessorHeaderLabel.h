#pragma once
// The label row of the bar above the Audio Editor's processor strip: a chevron, "Processor", the selected
// channel's name and "Show"/"Hide". The bar around it is a button that opens and closes the strip, so the
// row lets every click through to it.
#include <QWidget>

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawProcessorHeaderLabel final : public QWidget {
    Q_OBJECT
public:
    explicit MiniDawProcessorHeaderLabel(MiniDawEditorState& state, QWidget* parent = nullptr);

    /// The name after "Processor": the selected channel's, empty when none is selected.
    QString channelName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniDawEditorState& state_;
};

/// The cell at the left end of the ruler row: "CHANNEL" and "focus · I/O".
class MiniDawChannelRulerHeader final : public QWidget {
    Q_OBJECT
public:
    explicit MiniDawChannelRulerHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::audioeditor
