#include "board/BoardWidgets.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "engine/views/RealWaveformView.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::board {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    setLabelColor(l, color);
    return l;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    if (pal.color(QPalette::WindowText) == color) return;
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QVButton* makeChip(const QString& text, const QFont& font, const QMargins& padding, QWidget* parent) {
    auto* chip = new QVButton(text, parent);
    chip->setLabelFont(font);
    chip->setPadding(padding);
    chip->setCheckable(true);
    chip->setLook({QVChrome::text, QVChrome::elevated, Qt::transparent, -1});
    chip->setOnLook({Qt::black, withAlpha(QVChrome::accent, 0.92), Qt::transparent, -1});
    chip->setPressScale(0.96);
    return chip;
}

void setChipLit(QVButton* chip, bool lit) {
    if (chip->isChecked() == lit) return;
    const bool blocked = chip->blockSignals(true);
    chip->setChecked(lit);
    chip->blockSignals(blocked);
}

namespace {

class Outline : public QWidget {
public:
    Outline(QWidget* host, double radius, QColor border) : QWidget(host), radius_(radius), border_(border) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        host->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) follow();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    void follow() {
        auto* host = parentWidget();
        setGeometry(host->rect());
        raise();
        QPainterPath path;
        path.addRoundedRect(QRectF(host->rect()), radius_, radius_);
        host->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    double radius_;
    QColor border_;
};

} // namespace

void roundAndOutline(QWidget* widget, double radius, const QColor& border) { new Outline(widget, radius, border); }

void addWorkspaceSettingsItem(QMenu* menu, AppStore& store) {
    const bool stacks = store.view().workspaceMode() == WorkspaceMode::stacks;
    QObject::connect(
        addMenuItem(menu, stacks ? "Stacks Settings…" : "Board Settings…"), &QAction::triggered, menu,
        [&store, stacks] { store.shell().openSettings(stacks ? SettingsPane::stacks : SettingsPane::board); });
}

void applyWave(RealWaveformView* view, WaveInputs& shown, const WaveInputs& next) {
    if (shown.peaks != next.peaks) view->setPeaks(next.peaks);
    if (shown.progress != next.progress) view->setProgress(next.progress);
    if (shown.markIn != next.markIn) view->setMarkIn(next.markIn);
    if (shown.markOut != next.markOut) view->setMarkOut(next.markOut);
    shown = next;
}

Dot::Dot(double diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(int(diameter), int(diameter));
    setAttribute(Qt::WA_TranslucentBackground);
}

void Dot::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
}

} // namespace qv::board
