#pragma once
// The one Audio Patch window of the process. open() shows it, building it on first use over the attached
// store groups: centred on the main show window, titled "Quorvales · Audio Patch", 1080 × 720, holding the
// AudioPatchView. The store's flag showAudioPatch mirrors whether it is open, and the status line says
// "Audio Patch open" (built) or "Audio Patch" (brought to the front).
//
// Two ways close it. The window's own close (its close button, the desktop's close) asks the store
// first: requestCloseAudioPatch(false) puts the question about an unapplied draft, and a cancel keeps the
// window open. The store's closeAudioPatch (the view's Close button, through the desktop service) orders
// it out without asking. Either way the window is dropped, and the next open() builds a fresh one.
//
// Threads: main thread.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include "shell/top/AudioPatchWindowHost.h"

class QWidget;

namespace qv {

class AudioPatchView;

class AudioPatchWindowController final : public QObject, public AudioPatchWindowHost {
    Q_OBJECT
public:
    static constexpr QSize kSize{1080, 720};
    /// The window's floor with its frame, and its content's (the view's own, a little larger, binds).
    static constexpr QSize kMinimumWindow{880, 560};
    static constexpr QSize kMinimumContent{980, 640};
    static QString title();

    explicit AudioPatchWindowController(QObject* parent = nullptr);
    ~AudioPatchWindowController() override;

    void attach(std::optional<PatchViewContext> groups) override;
    void open() override;
    void closeWindow() override;
    bool isOpen() const override { return !window_.isNull(); }

    /// The open window, else null.
    QWidget* window() const { return window_; }
    AudioPatchView* view() const { return view_; }

private:
    void build(const PatchViewContext& groups);
    /// The window's own close asks the store; false keeps it open.
    bool windowShouldClose();
    void windowWillClose();
    void dropWindow();

    std::optional<PatchViewContext> groups_;
    QPointer<QWidget> window_;
    QPointer<AudioPatchView> view_;
    QMetaObject::Connection storeGone_;
};

} // namespace qv
