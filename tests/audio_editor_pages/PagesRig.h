#pragma once
// An editor state with the recording preview, a host widget for one page or the strip, and the pointer
// gestures an operator makes on them.
#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/LiveParamSlider.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"

#include <QTest>
#include <QVBoxLayout>

namespace qv::test {

/// A session whose channel 1 has DC removal and both filters set, which no page may touch.
inline MiniDawSession filteredSession() {
    MiniDawSession s = MiniDawSession::blank("Mix");
    s.tracks[1].imaging.dcRemove = true;
    s.tracks[1].imaging.hpfHz = 80;
    s.tracks[1].imaging.lpfHz = 12000;
    return s;
}

struct PagesRig : AudioEditorRig {
    explicit PagesRig(MiniDawSession session = filteredSession()) : AudioEditorRig(std::move(session)) {
        ShellStyle::applyTo(&host); // as the editor's window is
        host.setAutoFillBackground(true);
        layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    /// Shows `view` in the host at `size`.
    template <class View> View* place(View* view, QSize size = {1200, 218}) {
        layout->addWidget(view);
        host.resize(size);
        host.show();
        QCoreApplication::processEvents();
        return view;
    }

    int undoDepth() const { return store->document().undoDepth(); }
    void forget() {
        preview->calls.clear();
        preview->pans.clear();
        preview->dynamics.clear();
        preview->imagings.clear();
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    /// Presses the slider past its low or high end (it jumps there), and releases unless told not to.
    static void pressEnd(audioeditor::EditorGrabSlider* s, bool high, bool release = true) {
        const QPoint at(high ? s->width() + 10 : -10, s->height() / 2);
        QTest::mousePress(s, Qt::LeftButton, {}, at);
        if (release) QTest::mouseRelease(s, Qt::LeftButton, {}, at);
    }
    static void release(audioeditor::EditorGrabSlider* s, bool high) {
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(high ? s->width() + 10 : -10, s->height() / 2));
    }
    static void pressEnd(audioeditor::LiveParamSlider* row, bool high, bool release = true) {
        pressEnd(row->slider(), high, release);
    }

    QWidget host;
    QVBoxLayout* layout = nullptr;
};

} // namespace qv::test
