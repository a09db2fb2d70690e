/*
 * Lays out the renumber form and keeps a sample of the resulting labels in step with it. An edit
 * in one of the four text fields runs refreshPreview(), which reads the fields and lets
 * renumberPreview() work out the labels. Confirming, by button or by Return, hands the same field
 * values plus the checkbox to the cue store and then hides the sheet. The form itself changes no
 * cue.
 */
#include "stacks/RenumberSheet.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueNumbering.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

// Walks from the start number by repeated calls to CueNumbering::inferred() and keeps each label
// it has not met yet, so the result is in order and has no duplicates.
std::vector<std::string> renumberPreview(const std::string& start, double increment, const std::string& prefix,
                                         const std::string& suffix) {
    // A step of 0 counts as 1 here, so start "1" with step 0 previews the same as start "1" with
    // step 1.
    const double step = increment == 0 ? 1 : increment;
    std::string current = QString::fromStdString(start).trimmed().toStdString();
    // Trimming comes first, so a start of spaces only also counts as "1".
    if (current.empty()) current.push_back('1'); // GCC 12 warns falsely on assigning a literal here
    std::vector<std::string> out;
    // The pass limit ends the loop when the numbers stop changing: if inferred() gave back its
    // input, the same label would come up each time and the list would stay at one entry.
    for (int pass = 0; out.size() < 3 && pass < 5000; ++pass) {
        std::string label = prefix + current + suffix;
        if (std::find(out.begin(), out.end(), label) == out.end()) out.push_back(std::move(label));
        current = CueNumbering::inferred(current, step);
    }
    return out;
}

RenumberSheet::RenumberSheet(CueStacks& stacks, ShellState& shell, QWidget* parent)
    : QWidget(parent), stacks_(stacks), shell_(shell) {
    setObjectName("RenumberSheet");
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = new QLabel("Renumber cues");
    title->setFont(QVFonts::system(16, QFont::DemiBold));
    auto* note = new QLabel("Blank cues stay blank unless you include them. Numbers already sitting on cues this pass "
                            "skips are left alone.");
    note->setWordWrap(true);
    note->setFont(QVFonts::system(12));
    note->setStyleSheet(QString("color: %1;").arg(QVChrome::muted.name()));
    const auto field = [](const QString& placeholder, int width) {
        auto* f = new QLineEdit;
        f->setPlaceholderText(placeholder);
        f->setFixedWidth(width);
        return f;
    };
    start_ = field("1", 80);
    start_->setText("1");
    step_ = field("1", 64);
    // Written in the default locale because increment() reads it back in that locale.
    step_->setText(QLocale().toString(1.0));
    // QLineEdit holds back returnPressed while its validator finds the text unacceptable, so
    // Return in a half-typed step does nothing. The Renumber button has no such check and relies
    // on the fallback in increment().
    step_->setValidator(new QDoubleValidator(step_));
    prefix_ = field("", 80);
    suffix_ = field("", 80);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel("Start"));
    row1->addWidget(start_);
    row1->addWidget(new QLabel("Step"));
    row1->addWidget(step_);
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel("Prefix"));
    row2->addWidget(prefix_);
    row2->addWidget(new QLabel("Suffix"));
    row2->addWidget(suffix_);
    row2->addStretch(1);
    blank_ = new QCheckBox("Also number blank cues");
    preview_ = new QLabel;
    preview_->setObjectName("renumberPreview");
    preview_->setFont(QVFonts::mono(12));
    auto* cancel = new QPushButton("Cancel");
    auto* go = new QPushButton("Renumber");
    go->setDefault(true);
    go->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, &RenumberSheet::cancel);
    connect(go, &QPushButton::clicked, this, &RenumberSheet::renumber);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    column->addWidget(title);
    column->addWidget(note);
    column->addLayout(row1);
    column->addLayout(row2);
    column->addWidget(blank_);
    column->addWidget(preview_);
    column->addLayout(buttons);
    for (QLineEdit* f : {start_, step_, prefix_, suffix_}) {
        connect(f, &QLineEdit::textChanged, this, &RenumberSheet::refreshPreview);
        // Return in a field renumbers, as the default button would.
        connect(f, &QLineEdit::returnPressed, this, &RenumberSheet::renumber);
    }
    // The start and step texts were set before textChanged was connected, so the first preview has
    // to be asked for.
    refreshPreview();
}

// Where the locale has a decimal comma, "0,5" gives 0.5. Text that does not parse, an empty field
// included, gives 1. A typed 0 is returned as 0.
double RenumberSheet::increment() const {
    bool ok = false;
    const double v = QLocale().toDouble(step_->text(), &ok);
    return ok ? v : 1.0;
}

QString RenumberSheet::previewText() const { return preview_->text(); }

void RenumberSheet::refreshPreview() {
    QStringList labels;
    for (const auto& l : renumberPreview(start_->text().toStdString(), increment(), prefix_->text().toStdString(),
                                         suffix_->text().toStdString()))
        labels << QString::fromStdString(l);
    preview_->setText("Preview  " + labels.join("   "));
}

// The start text goes to the store untrimmed; only the preview trims its own copy.
void RenumberSheet::renumber() {
    stacks_.renumberActiveStack(start_->text().toStdString(), increment(), prefix_->text().toStdString(),
                                suffix_->text().toStdString(), blank_->isChecked());
    shell_.setShown(ShellState::Sheet::stackRenumberSheet, false);
}

void RenumberSheet::cancel() { shell_.setShown(ShellState::Sheet::stackRenumberSheet, false); }

} // namespace qv::stacks
