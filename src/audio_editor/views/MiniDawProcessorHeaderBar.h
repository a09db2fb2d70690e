#pragma once
// The bar above the Audio Editor's processor strip: a chevron, "Processor", the selected channel's name
// and "Show"/"Hide". Pressing anywhere on it opens or closes the strip.
#include <QAbstractButton>

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawProcessorHeaderBar final : public QAbstractButton {
    Q_OBJECT
public:
    explicit MiniDawProcessorHeaderBar(MiniDawEditorState& state, QWidget* parent = nullptr);

    /// The name after "Processor": the selected channel's, empty when none is selected.
    QString channelName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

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
