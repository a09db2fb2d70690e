#include "shell/sheets/ImportProgressDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cstdint>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/files/WorkspaceImport.h"

namespace qv {

namespace {

/// A bar of how far the import is: filled to the cues looked at of all the cues once their count is known;
/// before that (the workspace is read) a short segment sweeping to and fro over the track. The style's own
/// busy bar is a full bar that reads as finished. With animations off the segment rests.
class ImportBar final : public QProgressBar {
public:
    explicit ImportBar(QWidget* parent) : QProgressBar(parent) {
        setRange(0, 0);
        setTextVisible(false);
        setFixedHeight(6);
        sweep_ = new QVariantAnimation(this);
        sweep_->setStartValue(0.0);
        sweep_->setEndValue(1.0);
        sweep_->setDuration(1400);
        sweep_->setEasingCurve(QEasingCurve::InOutSine);
        sweep_->setLoopCount(-1);
        connect(sweep_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            // There and back within one loop.
            const double t = v.toDouble();
            phase_ = t < 0.5 ? t * 2 : 2 - t * 2;
            update();
        });
    }

    /// `done` of `total`; a total of 0 sweeps.
    void setSteps(std::int64_t done, std::int64_t total) {
        const bool busy = total <= 0;
        // The bar's range in thousandths: a count of cues may not fit an int.
        setRange(0, busy ? 0 : 1000);
        if (!busy) setValue(int(std::clamp<std::int64_t>(done * 1000 / total, 0, 1000)));
        if (busy && isVisible() && QVMotion::animationsEnabled())
            sweep_->start();
        else if (!busy)
            sweep_->stop();
        update();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QProgressBar::showEvent(event);
        if (maximum() == 0 && QVMotion::animationsEnabled()) sweep_->start();
    }
    void hideEvent(QHideEvent* event) override {
        sweep_->stop();
        phase_ = kRestingPhase;
        QProgressBar::hideEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect());
        const double radius = track.height() / 2;
        QPainterPath groove;
        groove.addRoundedRect(track, radius, radius);
        p.fillPath(groove, QVChrome::elevated);
        QRectF filled;
        if (maximum() > 0) {
            filled = QRectF(track.left(), track.top(), track.width() * value() / maximum(), track.height());
        } else {
            const double width = track.width() * 0.3;
            filled = QRectF(track.left() + (track.width() - width) * phase_, track.top(), width, track.height());
        }
        QPainterPath segment;
        segment.addRoundedRect(filled, radius, radius);
        p.fillPath(segment, QVChrome::accent);
    }

private:
    static constexpr double kRestingPhase = 0.35;
    QVariantAnimation* sweep_ = nullptr;
    double phase_ = kRestingPhase;
};

} // namespace

ImportProgressDialog::ImportProgressDialog(WorkspaceImport& import, QWidget* window)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), import_(import) {
    setObjectName(QStringLiteral("importProgress"));
    setWindowTitle(QStringLiteral("Import QLab Show"));
    // The main window keeps the keyboard and the mouse: the show goes on while the import runs.
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kNoteWidth + 40);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    column->addWidget(ShellStyle::label(QStringLiteral("Importing QLab show\u2026"),
                                        QVFonts::system(13, QFont::DemiBold), QVChrome::text, this));
    bar_ = new ImportBar(this);
    column->addWidget(bar_);
    note_ = ShellStyle::label(QString(), QVFonts::system(11), QVChrome::muted, this);
    column->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ImportProgressDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(&import_, &WorkspaceImport::qlabImportRunningChanged, this, &ImportProgressDialog::sync);
    connect(&import_, &WorkspaceImport::qlabImportProgressChanged, this, &ImportProgressDialog::showProgress);
    showProgress();
    sync();
}

QString ImportProgressDialog::progressText(const TaskProgress& progress) {
    if (progress.total <= 0) return QStringLiteral("Reading the workspace\u2026");
    QString text = QStringLiteral("Cue %1 of %2").arg(progress.done).arg(progress.total);
    if (!progress.label.empty())
        text += QStringLiteral(" \u00b7 copying \u201c%1\u201d").arg(QString::fromStdString(progress.label));
    return text;
}

void ImportProgressDialog::showProgress() {
    const TaskProgress& progress = import_.qlabImportProgress();
    static_cast<ImportBar*>(bar_)->setSteps(progress.done, progress.total);
    // One line, whatever the file is called: the dialog keeps its size while the import goes on.
    note_->setText(note_->fontMetrics().elidedText(progressText(progress), Qt::ElideMiddle, kNoteWidth));
}

void ImportProgressDialog::sync() {
    if (import_.qlabImportRunning()) {
        adjustSize();
        show();
        raise();
    } else {
        hide();
    }
}

void ImportProgressDialog::reject() {
    // The store's flag going off hides the dialog.
    if (import_.qlabImportRunning())
        import_.cancelQLabImport();
    else
        QDialog::reject();
}

void ImportProgressDialog::closeEvent(QCloseEvent* event) {
    import_.cancelQLabImport();
    QDialog::closeEvent(event);
}

} // namespace qv
