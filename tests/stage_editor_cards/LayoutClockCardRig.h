#pragma once
// One card of the stage display editor alone in a 360 px control column, over a real store on the dummy
// backend's manual clock, with the editor state and the stage windows' controller it works with. The
// saved layouts are loaded as the editor does when it is shown.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "CardColumnRig.h"
#include "model/stage/DsmLayout.h"
#include "model/ShowOptions.h"
#include "platform/settings/SettingsStore.h"
#include "stage/editor/DsmEditorCards.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {

struct LayoutClockCardRig : CardColumnRig {
    LayoutClockCardRig() { settle(); }

    /// Builds the card with `make` into the column and shows it.
    QWidget* build(QWidget* (*make)(DsmEditorContext&, QWidget*)) {
        card = make(context, &column);
        column.layout()->addWidget(card);
        column.show();
        settle();
        return card;
    }
    /// What the editor does when it is shown.
    void loadSavedLayouts() {
        state.savedLayouts = DsmLayoutLibrary::load(*rig.settings);
        state.publish();
    }

    void editOptions(const std::function<void(ShowOptions&)>& edit) {
        test::seedShowOptions(store().document(), edit);
        settle();
    }
    void clean() { store().document().setIsDirty(false); }
    std::string status() { return store().shell().statusMessage(); }

    template <class W = QWidget> W* named(const QString& name) { return column.findChild<W*>(name); }
    template <class W = QAbstractButton> W* labelled(const QString& text) {
        for (W* w : column.findChildren<W*>())
            if (w->text() == text) return w;
        return nullptr;
    }
    /// Every visible button is at least as wide as its text needs (nothing squeezed in the column).
    void expectNothingSqueezed() {
        for (QAbstractButton* b : column.findChildren<QAbstractButton*>()) {
            if (b->isVisible()) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
        }
    }
    /// Replaces the field's text as typed, then Return.
    void type(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    QWidget* card = nullptr;
    /// Each redraw request of the stage windows.
    QSignalSpy stageRedraws{&store().clocks(), &Clocks::surfacesRefreshRequested};
};

} // namespace qv::test
