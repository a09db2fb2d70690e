#pragma once
// The row of mode pills between the stage hero and the pad grid. A pill is lit while its mode is on and
// a click switches it through the store; a long press or the pill's menu starts the customising mode, in
// which each pill shows a hide badge and arrows that move it one place. Which pills show, in which
// order, is the store's view chrome; the strip keeps nothing of its own.
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "model/ViewChrome.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;

namespace qv {

class LongPress;
class Playback;
class QVButton;
class ShellState;
class ViewPrefs;
class ViewServices;

class ModeStrip : public QWidget {
    Q_OBJECT
public:
    ModeStrip(Playback& playback, ViewPrefs& view, ShellState& shell, ViewServices& services,
              QWidget* parent = nullptr);

    /// One shown pill and its customising controls.
    struct PillCell {
        QWidget* cell = nullptr;
        QVButton* pill = nullptr;
        QVButton* hide = nullptr;
        QVButton* left = nullptr;
        QVButton* right = nullptr;
        LongPress* longPress = nullptr;
    };

    /// The pills shown, in strip order.
    const std::vector<ModePillID>& shownPills() const { return shown_; }
    const PillCell* cell(ModePillID pill) const;
    QLabel* emptyLabel() const { return empty_; }
    LongPress* emptyLongPress() const { return emptyPress_; }
    QVButton* doneButton() const { return done_; }

    /// The tooltip of a pill.
    QString modeHelp(ModePillID pill) const;
    /// The pill's context menu, built afresh (the caller owns it).
    QMenu* pillContextMenu(ModePillID pill, QWidget* parent = nullptr);

    /// The one-shot fade of the Fade Out menu: fades the last busy voice (monitor voices after house
    /// voices) over the default fade-out time.
    void fadeActiveNow();
    void startCustomizing();

    QSize sizeHint() const override;
    /// The scroll view the pills lie in (no scroll bars: the wheel, and the focus, scroll it).
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshLit();
    /// The strip's pieces by title (the empty-strip hint under "") for the reflow animation.
    std::map<std::string, QWidget*> pieces() const;
    PillCell makeCell(ModePillID pill, bool customizing);
    void chooseFade(bool fadeIn, double seconds);

    Playback& playback_;
    ViewPrefs& view_;
    ShellState& shell_;
    ViewServices& services_;
    QScrollArea* scroll_ = nullptr;
    QWidget* edges_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    LongPress* emptyPress_ = nullptr;
    QVButton* done_ = nullptr;
    std::vector<ModePillID> shown_;
    bool builtCustomizing_ = false;
    bool built_ = false;
    std::map<ModePillID, PillCell> cells_;
};

} // namespace qv
