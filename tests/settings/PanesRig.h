#pragma once
// A settings pane over a store with a blank 6 x 8 show on the dummy backend's manual clock, in the
// shell's style, with animations on as the program runs; finding its controls by name, clicking them as
// an operator does, and rendering the pane to PNG in a 700 px column.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "platform/settings/Settings.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store_editing/EditingRig.h"
#include "support/GuiApp.h"

namespace qv::test {

inline void ensurePaneGui() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    ShellStyle::applyToApplication(guiApp());
}

inline void startRig(EditingRig& rig) { rig.startBlank(); }

/// Over any store rig that `startRig` starts.
template <class Rig> struct PaneFixtureOver : ::testing::Test {
    struct GuiFirst {
        GuiFirst() {
            ensurePaneGui();
            QVMotion::setAnimationsEnabled(true);
        }
    } gui;
    Rig rig;
    std::unique_ptr<QWidget> pane;

    AppStore& store() { return *rig.store; }
    void SetUp() override { startRig(rig); }
    void TearDown() override { pane.reset(); }

    /// Shows the pane at the hub's detail width.
    template <class P> P& showPane(P* built, int width = 700) {
        pane.reset(built);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(width, 100);
        pane->show();
        fit();
        return *built;
    }
    /// Gives the pane the height its content needs at its width, as the hub's scrolling detail does.
    void fit() {
        QApplication::processEvents();
        const int width = pane->width();
        pane->resize(width, pane->hasHeightForWidth() ? pane->heightForWidth(width) : pane->sizeHint().height());
        QApplication::processEvents();
    }

    template <class W = QWidget> W* control(const QString& name) const {
        W* found = pane->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    /// A left click in the middle of the button, as the pointer does it.
    void click(const QString& name) { click(control<QAbstractButton>(name)); }
    void click(QAbstractButton* b) {
        fit(); // a rebuilt row is laid out before the pointer finds it
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString() << " " << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    /// Types `text` into a field and commits it with Return.
    void type(const QString& name, const QString& text) {
        auto* field = control<QLineEdit>(name);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    }

    /// Lays the pane out at `width` and saves it under the suite's image folder.
    QImage savePng(const QString& name, int width = 700) {
        pane->resize(width, pane->height());
        fit();
        QDir().mkpath(QV_VIEW_IMAGE_DIR);
        // The hub's detail background behind the cards.
        QImage image(pane->size(), QImage::Format_ARGB32);
        image.fill(QColor(12, 15, 22));
        pane->render(&image, {}, {}, QWidget::DrawChildren);
        image.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
        return image;
    }

    /// Counts the settings writes while `work` runs.
    int settingsWritesDuring(const std::function<void()>& work) {
        int writes = 0;
        auto c = QObject::connect(&Settings::standard(), &Settings::changed, [&] { ++writes; });
        work();
        QObject::disconnect(c);
        return writes;
    }
};

using PaneFixture = PaneFixtureOver<EditingRig>;

} // namespace qv::test
