/*
 * Assembles the channel strip for the track selected at the moment of construction, or just a hint
 * when there is none. The strip looks up the track's index, builds the EQ column on the left and
 * hands the dynamics and imaging pages to a ChannelToolsPane on the right. The pane keeps its
 * picker and its page stack on the same index and reports a change by pageChosen, which the strip
 * stores in the editor state so that the next strip opens on the same page. The strip doesn't
 * follow later selection changes itself. Margins and column spacing are worked out again on each
 * resize.
 */
#include "audio_editor/views/MiniDawInspectorStrip.h"

#include "audio_editor/views/MiniDawDynamicsPage.h"
#include "audio_editor/views/MiniDawEqPage.h"
#include "audio_editor/views/MiniDawImagingPage.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/SegmentedPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

QString stripText(const std::string& s) { return QString::fromStdString(s); }

/// `page` under a top margin of its own.
QWidget* paddedPage(QWidget* page, int top) {
    // The page has to stay the first item of this layout, because shownPage() finds it there. The
    // stretch after it keeps it at the top when the frame is taller.
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, top, 0, 0);
    column->setSpacing(0);
    column->addWidget(page);
    column->addStretch(1);
    return frame;
}

} // namespace

// ---- ChannelToolsPane

ChannelToolsPane::ChannelToolsPane(ChannelToolsPage page, const std::optional<QString>& clipName, QWidget* dynamics,
                                   QWidget* imaging, QWidget* parent)
    : QWidget(parent), page_(page) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Segment 0 is dynamics and segment 1 imaging, the order in which the pages are added to
    // pages_ below. setPage() uses one index for both, so the two orders must match.
    picker_ = new SegmentedPicker(
        {QString::fromUtf8(text(ChannelToolsPage::dynamics)), QString::fromUtf8(text(ChannelToolsPage::imaging))}, 11,
        10, this);
    picker_->setFixedWidth(kPickerWidth);
    connect(picker_, &SegmentedPicker::chosen, this,
            [this](int index) { setPage(index == 1 ? ChannelToolsPage::imaging : ChannelToolsPage::dynamics); });
    header->addWidget(picker_);
    header->addStretch(1);
    if (clipName) {
        clipLabel_ = themed::makeLabel(QStringLiteral("Clip \u00b7 ") + *clipName, QVFonts::system(10),
                                       toQColor(QVColor::muted), this);
        // With no minimum and an ignored size hint, a long clip name is cut short instead of
        // widening the pane.
        clipLabel_->setMinimumWidth(0);
        clipLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        clipLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(clipLabel_, 1);
    }
    column->addLayout(header);

    pages_ = new QStackedWidget(this);
    pages_->addWidget(paddedPage(dynamics, 5));
    pages_->addWidget(paddedPage(imaging, 15));
    column->addWidget(pages_, 1);

    // Set directly, because setPage() would return early for a page equal to page_ and leave the
    // stack where it was. This way no pageChosen is sent for the opening page either.
    picker_->setCurrent(page_ == ChannelToolsPage::imaging ? 1 : 0);
    pages_->setCurrentIndex(page_ == ChannelToolsPage::imaging ? 1 : 0);
}

// Undoes the wrapping of paddedPage(): the stack holds the frames, and each frame's layout holds
// the page itself.
QWidget* ChannelToolsPane::shownPage() const { return pages_->currentWidget()->layout()->itemAt(0)->widget(); }

// Serves both the picker and calls from code. The picker is brought into line before the early
// return, so it is right even when the page doesn't change; pageChosen is sent only for a real
// change.
void ChannelToolsPane::setPage(ChannelToolsPage page) {
    const int index = page == ChannelToolsPage::imaging ? 1 : 0;
    if (picker_->current() != index) picker_->setCurrent(index);
    if (page == page_) return;
    page_ = page;
    // The hidden page keeps its controls as they are and takes no input.
    pages_->setCurrentIndex(index);
    // Sent last, when page_ and the stack already agree, so a listener that asks the pane sees the
    // new page.
    emit pageChosen(page_);
}

// ---- MiniDawInspectorStrip

int MiniDawInspectorStrip::sidePadding(int width) { return std::max(int(std::lround(0.04 * width)), 20); }
// 3 % of the width, but at least 20 px: 1024 gives 30.72, rounded to 31, while 600 gives 18 and is
// raised to 20. sidePadding() does the same with 4 %, so 1024 gives 41.
int MiniDawInspectorStrip::columnSpacing(int width) { return std::max(int(std::lround(0.03 * width)), 20); }

MiniDawInspectorStrip::MiniDawInspectorStrip(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    // Turns the selected id into an index. With no selection, or an id that no track has,
    // trackIndex_ stays -1 and the hint is built instead.
    const auto& tracks = state_.session().tracks;
    for (int t = 0; t < int(tracks.size()); ++t) {
        if (state_.selectedTrackId && tracks[std::size_t(t)].id == *state_.selectedTrackId) {
            trackIndex_ = t;
            break;
        }
    }

    // This branch leaves row_ and the page pointers null, which is why resizeEvent() checks row_
    // first.
    if (trackIndex_ < 0) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        hint_ = themed::makeLabel(QString::fromUtf8(kHint), QVFonts::system(12), toQColor(QVColor::muted), this);
        hint_->setAlignment(Qt::AlignCenter);
        hint_->setWordWrap(true);
        column->addWidget(hint_);
        return;
    }

    const MiniDawTrack& track = tracks[std::size_t(trackIndex_)];
    row_ = new QHBoxLayout(this);
    row_->setAlignment(Qt::AlignTop);
    // A window narrower than both columns clips the strip instead of growing.
    row_->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    QFont caps = QVFonts::system(10, QFont::Bold);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    header->addWidget(themed::makeLabel(QStringLiteral("CHANNEL"), caps, toQColor(QVColor::muted), this));
    channelName_ =
        themed::makeLabel(stripText(track.name), QVFonts::system(12, QFont::DemiBold), toQColor(QVColor::text), this);
    header->addWidget(channelName_);
    header->addWidget(
        themed::makeLabel(QStringLiteral("EQ"), QVFonts::system(10, QFont::Bold), toQColor(QVColor::footerChip), this));
    header->addStretch(1);
    left->addLayout(header);
    // The page has to exist before its gain row can be taken from it and placed in the header line
    // above it.
    eq_ = new MiniDawEqPage(state_, trackIndex_, this);
    // The channel gain rides on this line, which has room to spare: the EQ's own header then needs no
    // more than its presets, and both columns keep their width on a 1024-wide window.
    header->addWidget(eq_->gainRow());
    left->addWidget(eq_);
    left->addStretch(1);
    row_->addLayout(left, 1);

    std::optional<QString> clipName;
    // Searches this channel's clips only. A selected clip on another channel leaves clipName
    // empty, and the pane then makes no clip label.
    if (state_.selectedClipId) {
        for (const MiniDawClip& clip : track.clips) {
            if (clip.id == *state_.selectedClipId) clipName = stripText(clip.name);
        }
    }
    // Both pages are built without a parent, whichever is shown first; the frames made by
    // paddedPage() take them over.
    dynamics_ = new MiniDawDynamicsPage(state_, trackIndex_);
    imaging_ = new MiniDawImagingPage(state_, trackIndex_);
    pane_ = new ChannelToolsPane(state_.channelToolsPage, clipName, dynamics_, imaging_, this);
    // The choice outlives this strip: the window builds a new one on every selection change.
    connect(pane_, &ChannelToolsPane::pageChosen, this,
            [this](ChannelToolsPage page) { state_.channelToolsPage = page; });
    row_->addWidget(pane_, 1);

    // The strip hasn't been laid out yet, so its width is provisional. resizeEvent() replaces
    // these values once the real one is known.
    const int w = std::max(width(), 1);
    row_->setContentsMargins(sidePadding(w), 4, sidePadding(w), 3);
    row_->setSpacing(columnSpacing(w));
}

// Keeps the top and bottom margins of 4 and 3 from the constructor and changes only what depends
// on the width.
void MiniDawInspectorStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!row_) return;
    const int side = sidePadding(width());
    row_->setContentsMargins(side, 4, side, 3);
    row_->setSpacing(columnSpacing(width()));
}

} // namespace qv::audioeditor
