/*
 * Builds the two cards below the recording deck and keeps them in step with the recorder, which
 * they hold by reference and only read. Each constructor lays out its widgets once and ends with
 * the card's own sync call. After that the window has to call the sync methods when the recorder
 * announces a change, since nothing here listens to it. Presses travel the other way as signals:
 * one in the list goes through rowPressed(), which turns a part and a row number into a signal
 * carrying the take itself.
 */
#include "recorder/views/RecorderTakesPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "recorder/views/RecorderTexts.h"
#include "shell/theme/QVFonts.h"

namespace qv::recorderviews {

namespace {

/// A one-line path that gives way in the middle, where a folder's path says least.
class MiddleElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // The whole path is kept apart from the shown text, so every cut starts from the full path and
    // a widened label regains what it had lost.
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        elide();
    }
    // QLabel's own minimum grows with its text, so a long path would hold the card wide. A minimum
    // of 40 lets the layout shrink the label and leaves elide() to fit the text.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        elide();
    }

private:
    // Cuts to the width of the moment; a path set before the layout has sized the label is cut
    // again by resizeEvent().
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, width()))); }
    QString full_;
};

} // namespace

RecorderOutputFolderPanel::RecorderOutputFolderPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : RoundedPanel(tone(QVColor::panelElevated), tone(QVColor::border), 8, parent), recorder_(recorder) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    // Built without a parent; row->addLayout() below attaches this column to the panel, which then
    // owns the label.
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
    // Reads both path_ and choose_, so it has to come after they are built.
    sync();
}

void RecorderOutputFolderPanel::sync() {
    // The cast holds because the constructor stores nothing but a MiddleElidedLabel in path_.
    // Plain setText() would leave the old path in full_, and the next resize would bring it back.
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

    model_ = new RecorderTakeModel(recorder_, this);
    list_ = new RecorderTakeView(this);
    list_->setObjectName("recorder.takes");
    list_->setAccessibleName(QStringLiteral("Takes"));
    list_->setModel(model_);
    list_->setFixedHeight(88);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always shown, so the rows keep their width when the takes begin to overflow the fixed
    // height.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->viewport()->setAutoFillBackground(false);
    connect(list_, &RecorderTakeView::partPressed, this, &RecorderTakesPanel::rowPressed);
    column->addWidget(list_);
    syncTakes();
}

// The row must be a current one: take() indexes the model's vector without a bounds check.
void RecorderTakesPanel::rowPressed(RecorderTakeDelegate::Part part, int row) {
    // A copy: the list may be relisted from inside the click.
    const RecordedTake take = model_->take(row);
    using Part = RecorderTakeDelegate::Part;
    switch (part) {
    case Part::audition: emit auditionPressed(take); break;
    case Part::board: emit boardPressed(take); break;
    case Part::stack: emit stackPressed(take); break;
    case Part::reveal: emit revealPressed(take); break;
    }
}

void RecorderTakesPanel::syncTakes() {
    const auto& takes = recorder_.takes();
    count_->setText(QString::number(takes.size()) + QStringLiteral(" in output folder"));
    model_->syncTakes();
    // Exactly one of the two is visible, the hint without takes and the list with them.
    empty_->setVisible(takes.empty());
    list_->setVisible(!takes.empty());
    syncAudition();
}

void RecorderTakesPanel::syncAudition() { model_->syncAudition(); }

} // namespace qv::recorderviews
