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

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/files/ShowFiles.h"

namespace qv {

namespace {

/// A busy bar: a short segment sweeping to and fro over the track while shown. The style's own busy bar
/// is a full bar that reads as finished. With animations off the segment rests.
class BusyBar final : public QProgressBar {
public:
    explicit BusyBar(QWidget* parent) : QProgressBar(parent) {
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

protected:
    void showEvent(QShowEvent* event) override {
        QProgressBar::showEvent(event);
        if (QVMotion::animationsEnabled()) sweep_->start();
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
        const double width = track.width() * 0.3;
        QPainterPath segment;
        segment.addRoundedRect(QRectF(track.left() + (track.width() - width) * phase_, track.top(), width,
                                      track.height()),
                               radius, radius);
        p.fillPath(segment, QVChrome::accent);
    }

private:
    static constexpr double kRestingPhase = 0.35;
    QVariantAnimation* sweep_ = nullptr;
    double phase_ = kRestingPhase;
};

} // namespace

ImportProgressDialog::ImportProgressDialog(ShowFiles& files, QWidget* window)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), files_(files) {
    setObjectName(QStringLiteral("importProgress"));
    setWindowTitle(QStringLiteral("Import QLab Show"));
    // The main window keeps the keyboard and the mouse: the show goes on while the import runs.
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(380);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    column->addWidget(ShellStyle::label(QStringLiteral("Importing QLab show\u2026"),
                                        QVFonts::system(13, QFont::DemiBold), QVChrome::text, this));
    // Busy: the importer reports no steps.
    column->addWidget(new BusyBar(this));
    auto* note = ShellStyle::label(QStringLiteral("Reading the workspace and copying its media."),
                                   QVFonts::system(11), QVChrome::muted, this);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ImportProgressDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(&files_, &ShowFiles::qlabImportRunningChanged, this, &ImportProgressDialog::sync);
    sync();
}

void ImportProgressDialog::sync() {
    if (files_.qlabImportRunning()) {
        adjustSize();
        show();
        raise();
    } else {
        hide();
    }
}

void ImportProgressDialog::reject() {
    // The store's flag going off hides the dialog.
    if (files_.qlabImportRunning())
        files_.cancelQLabImport();
    else
        QDialog::reject();
}

void ImportProgressDialog::closeEvent(QCloseEvent* event) {
    files_.cancelQLabImport();
    QDialog::closeEvent(event);
}

} // namespace qv
