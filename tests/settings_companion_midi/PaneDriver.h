#pragma once
// Driving a pane as the operator does: shown offscreen at the hub's detail width with animations on,
// controls found by name, buttons clicked with the pointer, fields typed into and committed with Return.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "settings/PanesRig.h"
#include "settings/SettingsParts.h"

namespace qv::test {

struct PaneDriver {
    std::unique_ptr<QWidget> pane;

    template <class P> P& show(P* built) {
        // The shell's look, once per run (the fixture made the application before the pane).
        static const bool styled = [] {
            ShellStyle::applyToApplication(guiApp());
            return true;
        }();
        (void)styled;
        QVMotion::setAnimationsEnabled(true);
        pane.reset(built);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(700, 100);
        pane->show();
        fit();
        return *built;
    }
    void fit() {
        QApplication::processEvents();
        pane->resize(700, pane->hasHeightForWidth() ? pane->heightForWidth(700) : pane->sizeHint().height());
        QApplication::processEvents();
    }
    template <class W = QWidget> W* find(const QString& name) const {
        W* found = pane->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    /// A left click in the middle of the button; false when it is missing or greyed.
    bool click(QAbstractButton* b) {
        fit();
        if (!b || !b->isEnabled() || !b->isVisible()) return false;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
        return true;
    }
    bool click(const QString& name) { return click(find<QAbstractButton>(name)); }
    /// Replaces the text of a line edit or a spin box and commits it with Return.
    void type(QWidget* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        field->clearFocus();
        QApplication::processEvents();
    }
};

/// The hub's router offers `pane` only when the run has the services it needs, and builds a `P` for it.
template <class P> void expectOfferedOnlyWith(SettingsPane pane, const AppServices& services, AppStore& store) {
    EXPECT_EQ(settingsPaneFactories({}).count(pane), 0u);
    const auto panes = settingsPaneFactories(services);
    ASSERT_EQ(panes.count(pane), 1u);
    QWidget parent;
    EXPECT_NE(qobject_cast<P*>(panes.at(pane)(store, &parent)), nullptr);
}

} // namespace qv::test
