#include "stage/editor/DsmEditorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "model/BoardTheme.h"
#include "platform/settings/Settings.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

const QColor kControlColumnFill{16, 20, 28};
const QColor kPreviewColumnFill{10, 13, 20};

/// A plain area in one colour (the two columns).
class EditorColumn final : public QWidget {
public:
    EditorColumn(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), fill_);
    }

private:
    QColor fill_;
};

/// The editor's body: 1080 × 720 wherever the window has the room.
class EditorBody final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return DsmEditorView::kBodySize; }
};

/// The thin rounded outline over the preview; clicks go through to nothing.
class PreviewOutline final : public QWidget {
public:
    explicit PreviewOutline(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(QPen(withAlpha(Qt::white, 0.12), 1));
        p.drawPath(outline);
    }
};

} // namespace

DsmEditorView::DsmEditorView(AppStore& store, DsmHostState& host, SurfacePushController& outputs, QWidget* parent)
    : QWidget(parent), store_(store), host_(host), outputs_(outputs), context_{store, host, outputs, state_} {
    setObjectName(QStringLiteral("DsmEditorView"));
    // The body keeps its size and sits in the middle of a larger window; a smaller one it fills.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    body_ = new EditorBody(this);
    QWidget* body = body_;
    body->setObjectName(QStringLiteral("dsmEditorBody"));
    body->setMinimumSize(kLeastBodySize);
    body->setMaximumSize(kBodySize);
    outer->addWidget(body, 0, Qt::AlignCenter);

    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(buildControlColumn(body));
    columns->addWidget(buildPreviewColumn(body), 1);

    // Queued: a stage window closed with its own button tells before it is hidden.
    connect(&outputs_, &SurfacePushController::windowsChanged, this, &DsmEditorView::refreshLabels,
            Qt::QueuedConnection);
    // Pushing and closing the stage display record it in the show options.
    connect(&store_.document(), &ShowDocument::showOptionsChanged, this, &DsmEditorView::refreshLabels);
    connect(&host_, &DsmHostState::blackoutChanged, this, &DsmEditorView::refreshLabels);
    refreshLabels();
}

DsmEditorView::~DsmEditorView() {
    // The cards hold the editor state and context by reference: they go while both still live.
    delete body_;
}

QWidget* DsmEditorView::buildControlColumn(QWidget* parent) {
    controls_ = new QScrollArea(parent);
    controls_->setObjectName(QStringLiteral("dsmEditorControls"));
    controls_->setFixedWidth(kControlColumnWidth);
    controls_->setMaximumHeight(kBodySize.height());
    controls_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    controls_->setFrameShape(QFrame::NoFrame);
    controls_->setWidgetResizable(true);
    controls_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controls_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = controls_->palette();
    palette.setColor(QPalette::Window, kControlColumnFill);
    palette.setColor(QPalette::Base, kControlColumnFill);
    controls_->setPalette(palette);
    controls_->viewport()->setPalette(palette);

    auto* content = new EditorColumn(kControlColumnFill, controls_);
    content->setObjectName(QStringLiteral("dsmEditorCards"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(19);
    stack->addWidget(makeCueLightCard(context_, content));
    stack->addWidget(makeStageMessageCard(context_, content));
    stack->addWidget(makeLayoutCard(context_, content));
    stack->addWidget(makeTypeCard(context_, content));
    stack->addWidget(makeClockCard(context_, content));
    stack->addStretch(1);
    controls_->setWidget(content);
    return controls_;
}

QWidget* DsmEditorView::buildPreviewColumn(QWidget* parent) {
    auto* column = new EditorColumn(kPreviewColumnFill, parent);
    column->setObjectName(QStringLiteral("dsmEditorPreviewColumn"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    const QColor muted = toQColor(QVColor::muted);

    auto* caption = ShellStyle::label(QStringLiteral("STAGE"), QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 2),
                                      muted, column);
    caption->setObjectName(QStringLiteral("stageCaption"));
    stack->addWidget(caption);

    // The stage laid out at the stage window's first size and drawn at 0.7 of it: what lies outside is
    // cut off at the frame.
    preview_ = new DsmSurfaceView(DsmSurfaceSources::of(store_), true, column);
    preview_->setObjectName(QStringLiteral("dsmEditorPreview"));
    preview_->setScale(kPreviewScale);
    preview_->setFixedSize(kPreviewSize);
    preview_->setLiveSource([host = &host_] { return liveValuesOf(*host); });
    preview_->setPreviewDraft(state_.messageDraft);
    previewOutline_ = new PreviewOutline(preview_);
    previewOutline_->setGeometry(QRect(QPoint(0, 0), kPreviewSize));
    // The live state publishes on its own, not through the store; the draft is the editor's.
    connect(&host_, &DsmHostState::changed, preview_, &DsmSurfaceView::refresh);
    connect(&state_, &DsmEditorState::changed, preview_, [this] { preview_->setPreviewDraft(state_.messageDraft); });
    stack->addWidget(preview_, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* push = editorButton(QStringLiteral("Push to stage"), true, column);
    push->setObjectName(QStringLiteral("pushStageButton"));
    // Decided when clicked, from the window as it is then.
    connect(push, &QAbstractButton::clicked, this, [this] {
        outputs_.pushOrCloseDsm();
        refreshLabels();
    });
    push_ = push;
    buttons->addWidget(push);

    auto* identify = editorButton(QStringLiteral("Identify"), false, column);
    identify->setObjectName(QStringLiteral("identifyButton"));
    // The stored index as it is: the controller decides what an index without a screen shows.
    connect(identify, &QAbstractButton::clicked, this,
            [this] { outputs_.identifyDisplay(store_.document().showOptions().dsmScreenIndex); });
    identify_ = identify;
    buttons->addWidget(identify);

    auto* blackout = editorButton(QStringLiteral("Blackout"), false, column);
    blackout->setObjectName(QStringLiteral("blackoutButton"));
    connect(blackout, &QAbstractButton::clicked, this,
            [this] { toggleStageFlag(host_, outputs_, &DsmHostState::blackout, &DsmHostState::setBlackout); });
    blackout_ = blackout;
    buttons->addWidget(blackout);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    auto* note = ShellStyle::label(QStringLiteral("Talent sees the pushed stage display. This preview stays on your desk."),
                                   QVFonts::system(11), muted, column);
    note->setObjectName(QStringLiteral("previewNote"));
    stack->addWidget(note);
    stack->addStretch(1);
    return column;
}

void DsmEditorView::refreshLabels() {
    const QString push = outputs_.isOpen(SurfacePushController::Surface::dsm) ? QStringLiteral("Close stage")
                                                                               : QStringLiteral("Push to stage");
    if (push_->text() != push) push_->setText(push);
    const QString blackout = host_.blackout() ? QStringLiteral("Restore") : QStringLiteral("Blackout");
    if (blackout_->text() != blackout) blackout_->setText(blackout);
}

void DsmEditorView::appear() {
    state_.messageDraft = host_.stageMessage();
    state_.savedLayouts = DsmLayoutLibrary::load(Settings::standard().store());
    state_.publish();
    refreshLabels();
}

void DsmEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitPreview();
}

void DsmEditorView::fitPreview() {
    // The preview column keeps 20 on each side of the stage.
    const int room = body_->width() - kControlColumnWidth - 40;
    const double scale = std::min(kPreviewScale, double(room) / kStageSize.width());
    const QSize size(qRound(kStageSize.width() * scale), qRound(kStageSize.height() * scale));
    if (preview_->size() == size) return;
    preview_->setScale(scale);
    preview_->setFixedSize(size);
    previewOutline_->setGeometry(QRect(QPoint(0, 0), size));
}

void DsmEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from being minimised keeps what the operator was typing; only a present reseeds.
    if (!event->spontaneous()) appear();
}

} // namespace qv
