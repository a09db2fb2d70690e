#pragma once
// The small pieces of the Audio Editor's bars: buttons in the bars' sizes, the marker chips and the
// running time readout. Main thread only.
#include "store/core/EngineFwd.h"

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string_view>

namespace qv::audioeditor {

class MiniDawEditorState;

enum class BarButtonSize { regular, small, mini };

/// A bordered push button of the bars, with its tooltip; `symbol` names a shell icon (text buttons pass "").
QPushButton* makeBarButton(const QString& text, std::string_view symbol, BarButtonSize size, const QString& tooltip,
                           QWidget* parent);
/// Fills the button with `tint` (the prominent look), or clears that look with an invalid colour.
void setBarButtonTint(QPushButton* button, const QColor& tint);

/// One marker chip: the letter in the marker's colour, then its time.
class MarkerChip final : public QWidget {
    Q_OBJECT
public:
    MarkerChip(QString letter, QColor color, QWidget* parent = nullptr);
    void setTime(double seconds);
    QString timeText() const { return time_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString letter_;
    QColor color_;
    QString time_;
};

/// The playhead over the timeline's length ("0:12.34 / 1:20.00"); redrawn up to 60 times a second on the
/// store's clock while the preview plays, and only on changes while it does not.
class TimeReadout final : public QWidget {
    Q_OBJECT
public:
    explicit TimeReadout(MiniDawEditorState& state, QWidget* parent = nullptr);
    QString playheadText() const;
    QString lengthText() const;
    /// Whether the readout is redrawing on its own schedule.
    bool isRunning() const { return tick_ != nullptr; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void followPlaying();

    MiniDawEditorState& state_;
    engine::WorkItemPtr tick_;
};

} // namespace qv::audioeditor
