#include "recorder/views/RecorderTakesPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "recorder/views/RecorderTexts.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"

namespace qv::recorderviews {

namespace {

/// A one-line path that gives way in the middle, where a folder's path says least.
class MiddleElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        elide();
    }
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, width()))); }
    QString full_;
};

/// A take's row: the well tint with a square outline.
class TakeRowFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tone(QVColor::meterWell, 0.52));
        p.setPen(QPen(tone(QVColor::border, 0.7), 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

QIcon auditionIcon(bool playing) {
    return ShellIcons::icon(playing ? "stop.fill" : "play.fill", tone(QVColor::text), 18);
}

} // namespace

RecorderOutputFolderPanel::RecorderOutputFolderPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : RoundedPanel(tone(QVColor::panelElevated), tone(QVColor::border), 8, parent), recorder_(recorder) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(sectionLabel(QStringLiteral("RECORDING OUTPUT")));
    auto* path = new MiddleElidedLabel(this);
    path->setFont(QVFonts::mono(10, QFont::Medium));
    path->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(tone(QVColor::text).name()));
    path->setObjectName("recorder.outputFolder");
    path_ = path;
    text->addWidget(path_);
    row->addLayout(text, 1);
    auto* show = borderedButton(QStringLiteral("Show"), false, this);
    show->setObjectName("recorder.showFolder");
    connect(show, &QPushButton::clicked, this, &RecorderOutputFolderPanel::showPressed);
    row->addWidget(show);
    choose_ = borderedButton(QStringLiteral("Choose…"), false, this);
    choose_->setObjectName("recorder.chooseFolder");
    connect(choose_, &QPushButton::clicked, this, &RecorderOutputFolderPanel::choosePressed);
    row->addWidget(choose_);
    sync();
}

void RecorderOutputFolderPanel::sync() {
    static_cast<MiddleElidedLabel*>(path_)->setFullText(QString::fromStdString(recorder_.outputFolderURL().string()));
    choose_->setEnabled(!recorder_.isTakeActive());
}

RecorderTakesPanel::RecorderTakesPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : RoundedPanel(tone(QVColor::panelElevated), tone(QVColor::border), 8, parent), recorder_(recorder) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(sectionLabel(QStringLiteral("TAKES")));
    header->addStretch(1);
    count_ = themed::makeLabel({}, QVFonts::system(9, QFont::Medium), tone(QVColor::muted), this);
    count_->setObjectName("recorder.takeCount");
    header->addWidget(count_);
    column->addLayout(header);

    empty_ = themed::makeLabel(
        QStringLiteral("Recorded takes appear here for auditioning and direct placement on a Board or Stack."),
        QVFonts::system(10, QFont::Medium), tone(QVColor::muted), this);
    empty_->setObjectName("recorder.noTakes");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setMinimumHeight(62);
    column->addWidget(empty_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("recorder.takes");
    scroll_->setFixedHeight(88);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 4, 0);
    rows_->setSpacing(4);
    rows_->addStretch(1);
    scroll_->setWidget(list);
    column->addWidget(scroll_);
    syncTakes();
}

QWidget* RecorderTakesPanel::takeRow(const RecordedTake& take) {
    auto* row = new TakeRowFrame;
    row->setObjectName(QStringLiteral("take:") + QString::fromStdString(take.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(7, 5, 7, 5);
    line->setSpacing(9);

    auto* audition = new QPushButton(row);
    audition->setObjectName("take.audition");
    audition->setAutoDefault(false);
    audition->setIconSize(QSize(18, 18));
    audition->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 4px; }"));
    connect(audition, &QPushButton::clicked, this, [this, take] { emit auditionPressed(take); });
    auditionButtons_.emplace_back(take.id, audition);
    line->addWidget(audition);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel* name = themed::makeLabel(QString::fromStdString(takeName(take)), QVFonts::system(10, QFont::DemiBold),
                                     tone(QVColor::text), row);
    name->setObjectName("take.name");
    text->addWidget(name);
    text->addWidget(themed::makeLabel(takeDetail(take), QVFonts::system(9, QFont::Medium), tone(QVColor::muted), row));
    line->addLayout(text);
    line->addStretch(1);

    auto* board = borderedButton(QStringLiteral("Board"), true, row);
    board->setObjectName("take.board");
    connect(board, &QPushButton::clicked, this, [this, take] { emit boardPressed(take); });
    line->addWidget(board);
    auto* stack = borderedButton(QStringLiteral("Stack"), true, row);
    stack->setObjectName("take.stack");
    connect(stack, &QPushButton::clicked, this, [this, take] { emit stackPressed(take); });
    line->addWidget(stack);
    auto* reveal = symbolButton("folder", QStringLiteral("Reveal take in the file manager"), row);
    reveal->setObjectName("take.reveal");
    connect(reveal, &QPushButton::clicked, this, [this, take] { emit revealPressed(take); });
    line->addWidget(reveal);
    return row;
}

void RecorderTakesPanel::syncTakes() {
    const auto& takes = recorder_.takes();
    count_->setText(QString::number(takes.size()) + QStringLiteral(" in output folder"));
    auditionButtons_.clear();
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        // Later: the list may be rebuilt from inside a row's own click.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (std::size_t i = 0; i < takes.size(); ++i)
        rows_->insertWidget(int(i), takeRow(takes[i]));
    empty_->setVisible(takes.empty());
    scroll_->setVisible(!takes.empty());
    syncAudition();
}

void RecorderTakesPanel::syncAudition() {
    const auto& playing = recorder_.auditioningTakeID();
    for (auto& [id, button] : auditionButtons_)
        button->setIcon(auditionIcon(playing && *playing == id));
}

} // namespace qv::recorderviews
