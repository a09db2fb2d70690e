#pragma once
// A settings pane shown at the hub's detail width: finding its controls by name, clicking them as an
// operator does, typing into its fields, and rendering it to PNG under the suite's image folder.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {

struct PaneView {
    std::unique_ptr<QWidget> pane;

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

};

} // namespace qv::test
