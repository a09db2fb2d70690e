#pragma once
// The type card alone in a window the width of the editor's control column, over a real store on the
// dummy backend, offscreen, with the stage windows' controller attached; helpers press its controls the
// way an operator does (clicks, keys, drags).
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include "CardColumnRig.h"
#include "model/ShowOptions.h"
#include "shell/widgets/SegmentedPicker.h"
#include "stage/editor/DsmEditorCards.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "support/QStringPrint.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {

struct TypeCardFixture : CardColumnRig {
    TypeCardFixture() {
        column.setWindowTitle(QStringLiteral("Type card"));
        column.layout()->addWidget(card);
        column.resize(360, 720);
        column.show();
        QObject::connect(&store().clocks(), &Clocks::surfacesRefreshRequested, &column, [this] { ++refreshes; });
        settle();
    }

    DsmStageExtras extras() { return options().dsmExtras.value_or(DsmStageExtras{}); }
    /// Changes the show's options without the card's write-back, and forgets the change mark.
    void editOptions(const std::function<void(ShowOptions&)>& edit) {
        test::seedShowOptions(store().document(), edit);
        store().document().setIsDirty(false);
        refreshes = 0;
        settle();
    }
    void setExtras(const std::function<void(DsmStageExtras&)>& edit) {
        editOptions([&](ShowOptions& o) {
            DsmStageExtras x = o.dsmExtras.value_or(DsmStageExtras{});
            edit(x);
            o.dsmExtras = x;
        });
    }

    template <class W = QWidget> W* part(const char* name) {
        auto* w = card->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QAbstractButton* header() {
        for (auto* b : card->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("TYPE")) return b;
        ADD_FAILURE() << "no TYPE header";
        return nullptr;
    }
    void open() {
        if (!state.typeOpen) click(header());
        ASSERT_TRUE(part("typeBody")->isVisible());
    }
    /// Chooses a segment of one of the card's pickers ("typeTarget", "typePlace").
    void choose(const char* picker, const QString& segment) {
        auto* p = part<SegmentedPicker>(picker);
        for (int i = 0; i < p->count(); ++i)
            if (p->option(i)->text() == segment) return click(p->option(i));
        ADD_FAILURE() << "no segment " << segment.toStdString();
    }
    QString chosen(const char* picker) {
        auto* p = part<SegmentedPicker>(picker);
        return p->current() < 0 ? QString() : p->option(p->current())->text();
    }
    void target(const QString& name) { choose("typeTarget", name); }
    /// Picks an entry of a pop-up ("typeFont", "typeWeight") with the keyboard, as an operator can.
    void pick(const char* combo, const QString& entry) {
        auto* c = part<QComboBox>(combo);
        const int wanted = c->findText(entry);
        ASSERT_GE(wanted, 0) << entry.toStdString();
        c->setFocus();
        while (c->currentIndex() != wanted)
            QTest::keyClick(c, c->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        settle();
    }
    void key(const char* slider, Qt::Key k) {
        auto* s = part<QSlider>(slider);
        s->setFocus();
        QTest::keyClick(s, k);
        settle();
    }
    QString text(const char* label) { return part<QLabel>(label)->text(); }
    /// A slider's knob as a share of its travel (0 at the left end, 1 at the right).
    double knob(const char* slider) {
        auto* s = part<QSlider>(slider);
        return double(s->value() - s->minimum()) / double(s->maximum() - s->minimum());
    }
    /// Where the knob sits, to press it for a drag.
    static QPoint handleCentre(QSlider* s) {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = opt.sliderValue = s->value();
        opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
    }
    QWidget* card = makeTypeCard(context, &column);
    int refreshes = 0;
};

} // namespace qv::test
