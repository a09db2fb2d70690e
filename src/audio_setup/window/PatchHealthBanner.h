#pragma once
// The health banner of the Audio Patch view: under the top bar while a draft waits for Apply or the store
// has I/O warnings. It says that the draft is not applied (with "Apply now") or that live mode pushes
// every edit, then lists the store's warnings in their order. It keeps nothing of its own; the view
// decides whether it stands (wanted()).
#include <QWidget>

#include <string>
#include <vector>

#include "shell/top/PatchViewContext.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class PatchHealthBanner final : public QWidget {
    Q_OBJECT
public:
    /// The dark amber-brown behind the banner.
    static QColor background();

    PatchHealthBanner(PatchViewContext ctx, QWidget* parent = nullptr);

    /// The banner has something to say: the patch holds an unapplied edit or the store has warnings.
    static bool wanted(const AudioPatch& patch);

    /// "UNAPPLIED CHANGES" with "Apply now": a draft waits and live mode is off.
    QWidget* unappliedRow() const { return unapplied_; }
    QPushButton* applyNowButton() const { return applyNow_; }
    /// "LIVE": live mode is on.
    QWidget* liveRow() const { return live_; }
    /// The warning texts shown, in order.
    std::vector<std::string> warningTexts() const { return shownWarnings_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showWarnings(const std::vector<std::string>& warnings);

    PatchViewContext ctx_;
    QWidget* unapplied_ = nullptr;
    QPushButton* applyNow_ = nullptr;
    QWidget* live_ = nullptr;
    QVBoxLayout* warnings_ = nullptr;
    std::vector<std::string> shownWarnings_;
};

/// The small state tag: bold monospaced capitals in near-black on `fill`, corners of 3 px.
QLabel* patchStateTag(const QString& text, const QColor& fill, QWidget* parent = nullptr);

} // namespace qv
