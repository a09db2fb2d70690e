#pragma once
// A settings pane over the playback rig's store (a small show on the dummy backend's manual clock), in the
// shell's style with animations on; controls found by name and pressed as the pointer does, and the pane
// rendered to PNG on the hub's detail ground.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "settings/PanesRig.h"
#include "support/PlaybackRig.h"

namespace qv::test {

struct PaneOnPlaybackRig : ::testing::Test {
    struct GuiFirst {
        GuiFirst() {
            ensurePaneGui();
            QVMotion::setAnimationsEnabled(true);
        }
    } gui;
    PlaybackRig rig;
    AppStore* s = nullptr;
    std::unique_ptr<QWidget> pane;

    PaneOnPlaybackRig() { s = &rig.begin(); }

    template <class P> P& showPane(P* built) {
        pane.reset(built);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(700, 100);
        pane->show();
        fit();
        return *built;
    }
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
    void click(QAbstractButton* b) {
        fit();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString() << " " << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    void click(const QString& name) { click(control<QAbstractButton>(name)); }
    void savePng(const QString& name) {
        fit();
        QDir().mkpath(QV_VIEW_IMAGE_DIR);
        QImage image(pane->size(), QImage::Format_ARGB32);
        image.fill(QColor(12, 15, 22));
        pane->render(&image, {}, {}, QWidget::DrawChildren);
        image.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
    }
};

} // namespace qv::test
