/*
 * Fills the workspace frame for the board: a centre widget, the left stage rail and an inspector,
 * the two rails each wrapped in a widget that paints the rail colour. The window receives a
 * workspace entry whose factory creates this body, and the body in turn runs the piece factories
 * it was given, with a placeholder for an empty one.
 */
#include "shell/BoardShellBody.h"

#include <QResizeEvent>

#include "shell/PlaceholderPanel.h"
#include "shell/rail/LeftStageRail.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/AppStore.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

/// A rail's content on the rail background.
class RailBackground : public QWidget {
public:
    // Takes over the content as its child, so the content is deleted with it and must not be null.
    // The fill uses the palette's Window colour, which is why that role is set.
    RailBackground(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
        content_->setParent(this);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QVChrome::rail);
        setPalette(pal);
    }

protected:
    // There is no layout here, so this alone keeps the content at the full size of the rail.
    void resizeEvent(QResizeEvent*) override { content_->setGeometry(rect()); }

private:
    QWidget* content_;
};

} // namespace

// Hands the frame pointers to members instead of values, so the shared frame code can read, change
// and watch the board's own chrome.
FrameRails BoardShellBody::rails() {
    return {.chrome = &ViewPrefs::boardChrome,
            .setChrome = &ViewPrefs::setBoardChrome,
            .chromeChanged = &ViewPrefs::boardChromeChanged,
            .showLeft = &ViewChrome::showBoardLeftRail,
            .showRight = &ViewChrome::showBoardRightRail,
            .leftMin = QVMetrics::boardLeftMin,
            .leftMax = QVMetrics::boardLeftMax,
            .rightMin = QVMetrics::boardRightMin,
            .rightMax = QVMetrics::boardRightMax};
}

ShellParts::Workspace BoardShellBody::workspace(Pieces pieces) {
    ShellParts::Workspace w;
    w.mode = WorkspaceMode::board;
    w.buildWithWindow = true;
    // The lambda owns the moved pieces and passes them by const reference, so the factory can be
    // called more than once.
    w.body = [pieces = std::move(pieces)](AppStore& store, QWidget* parent) -> QWidget* {
        return new BoardShellBody(store, pieces, parent);
    };
    return w;
}

BoardShellBody::BoardShellBody(AppStore& store, const Pieces& pieces, QWidget* parent)
    : WorkspaceFrame(store.view(), rails(), parent) {
    setObjectName("BoardShellBody");
    QWidget* centre = pieces.centre
                          ? pieces.centre(store, this)
                          : new PlaceholderPanel("Centre stage", "stage hero, mode strip and the pad grid", this);
    auto* left = new RailBackground(new LeftStageRail(store.document(), store.editing(), store), nullptr);
    QWidget* inspector = pieces.inspector
                             ? pieces.inspector(store, nullptr)
                             : new PlaceholderPanel("Inspector", "the selected pad's name, level, pan and marks");
    setPieces(centre, left, new RailBackground(inspector, nullptr));
}

} // namespace qv
