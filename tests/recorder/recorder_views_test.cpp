// The recorder window offscreen over a real store on the dummy backend: its texts, the level trace,
// the sheet in every phase (rendered to images/recorder_*.png), and what its controls do to the
// recorder, the store and the window's status line. The recorder captures from sources of the test's
// own, fed by hand, so its takes are really written; to render each phase, its published fields are
// also set directly (SystemAudioRecorderTestAccess).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "HeldDisk.h"
#include "RecorderTestSupport.h"
#include "platform/audio_hw/backends/dummy/DummyCaptureSource.h"
#include "platform/settings/Settings.h"
#include "store/recorder/RecorderService.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "recorder/views/RecorderParts.h"
#include "recorder/views/RecorderTakeList.h"
#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "recorder/views/RecorderWaveformMonitor.h"
#include "recorder/views/SystemAudioRecorderView.h"
#include "recorder_capture/CaptureTestSupport.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/ViewImages.h"

namespace qv::recorder {

/// Sets the recorder's published state as its capture side would, and announces it.
struct SystemAudioRecorderTestAccess {
    using R = SystemAudioRecorder;
    static void phase(R& r, R::Phase::Kind kind, std::string message = {}) {
        r.phase_ = {kind, std::move(message)};
        emit r.phaseChanged();
    }
    static void meters(R& r, float l, float rr, float pl, float pr, bool clipping, std::vector<float> history) {
        r.levelL_ = l;
        r.levelR_ = rr;
        r.peakL_ = pl;
        r.peakR_ = pr;
        r.isClipping_ = clipping;
        r.waveformLevels_ = std::move(history);
        emit r.metersChanged();
    }
    static void elapsed(R& r, double seconds) {
        r.elapsed_ = seconds;
        emit r.elapsedChanged();
    }
    static void sources(R& r, std::vector<R::CaptureSource> apps, std::vector<R::InputDevice> devices) {
        r.captureSources_ = {systemSource()};
        r.captureSources_.insert(r.captureSources_.end(), apps.begin(), apps.end());
        r.inputDevices_ = std::move(devices);
        emit r.sourcesChanged();
    }
    static void sourceStatus(R& r, std::string text) {
        r.sourceStatus_ = std::move(text);
        emit r.sourceStatusChanged();
    }
    static void takes(R& r, std::vector<R::RecordedTake> list) {
        r.takes_ = std::move(list);
        emit r.takesChanged();
    }
    static void auditioning(R& r, std::optional<std::string> id) {
        r.auditioningTakeID_ = std::move(id);
        emit r.auditionChanged();
    }
};

} // namespace qv::recorder

namespace {

using namespace qv;
using namespace qv::recorderviews;
using Access = qv::recorder::SystemAudioRecorderTestAccess;
using Kind = SystemAudioRecorder::Phase::Kind;
namespace fs = std::filesystem;

using qv::capture::test::kCaptureGuard;
using qv::test::kSecond;
using qv::test::settleEvents;
using qv::test::settleUntil;

struct RecorderViewRig : qv::test::GuiFirst {
    qv::test::StoreRig rig;
    AppStore* store = nullptr;
    fs::path takes;
    std::unique_ptr<SystemAudioRecorderView> view;
    /// What every capture plays, looped, when pumped.
    std::vector<float> audio = qv::test::sineFrames(kSecond, 0.25f);
    /// Every capture the recorder opened, the last one current (alive while the recorder holds it).
    std::vector<audiohw::DummyCaptureSource*> opened;
    /// A start of a capture opened from now on fails with this, as on a sound server that went away.
    std::string refuseStarts;
    /// The disk the takes are written to, and how long the recorder waits on it.
    qv::test::HeldDisk disk;
    std::chrono::milliseconds diskBound = recorder::kDiskAnswerBound;
    qv::capture::test::FakeDirectory* directory = nullptr;
    std::shared_ptr<qv::capture::test::ManualTimer::State> refresh =
        std::make_shared<qv::capture::test::ManualTimer::State>();

    RecorderViewRig() {
        ShellStyle::applyToApplication(qv::test::guiApp());
        ShellIcons::clearUnresolvedRequests();
        takes = rig.folder.path() / "Takes";
        Settings::standard().set(SystemAudioRecorder::outputFolderKey, takes.string());
        Settings::standard().set(SystemAudioRecorder::formatKey,
                                 std::string(capture::displayText(capture::RecordingFormat::wavPCM)));
        rig.recorder = [this] { return fakeCapture(); };
        store = &rig.start();
        store->document().setShow(ShowSet::empty("Recorder"));
        view.reset(make());
        view->show();
        settleEvents(3);
    }
    /// What the store's recorders capture with: the test's sources, its directory and its disk.
    SystemAudioRecorder::Services fakeCapture() {
        auto capture = qv::capture::test::fakeServices(
            [this](const audiohw::CaptureTarget&) {
                auto source = std::make_unique<audiohw::DummyCaptureSource>(audio, true);
                if (!refuseStarts.empty()) source->failNextStart(refuseStarts);
                opened.push_back(source.get());
                return source;
            },
            directory, refresh);
        capture.auditionHardware = rig.hardware;
        capture.openTakeFile = disk.opener();
        capture.diskAnswerBound = diskBound;
        return capture;
    }
    /// A window on a recorder of the store's recorder service, as the sheet opens it.
    SystemAudioRecorderView* make(QWidget* parent = nullptr) {
        return new SystemAudioRecorderView(store->recorder().open(), store->editing(), store->shell(), *store, parent);
    }
    /// Feeds `frames` through the capture running now, as its thread would.
    void pump(std::size_t frames) {
        ASSERT_FALSE(opened.empty());
        opened.back()->pump(frames);
    }
    SystemAudioRecorder& rec() { return view->recorder(); }
    template <class T = QWidget> T* find(const char* name) const {
        T* w = view->findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    /// The names the takes' list shows, top to bottom.
    QStringList takeNames() const {
        const QAbstractItemModel* model = find<QListView>("recorder.takes")->model();
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, 0).data().toString();
        return out;
    }
    /// Clicks a button of a take's row as the pointer does.
    void clickTake(int row, RecorderTakeDelegate::Part part) const {
        auto* list = find<QListView>("recorder.takes");
        const auto* delegate = qobject_cast<RecorderTakeDelegate*>(list->itemDelegate());
        ASSERT_TRUE(delegate);
        const QRect item = list->visualRect(list->model()->index(row, 0));
        ASSERT_TRUE(list->viewport()->rect().contains(item.center())) << "row " << row << " is out of view";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, delegate->partRect(part, item).center());
    }
    /// A short WAV take in the output folder, listed.
    fs::path take(const std::string& file) {
        const fs::path path = takes / file;
        qv::test::writeWav(path, {std::vector<float>(4800, 0.1f), std::vector<float>(4800, 0.1f)}, 48000, 24);
        rec().reloadTakes();
        const auto& listed = rec().takes();
        EXPECT_TRUE(settleUntil(
            [&] { return std::any_of(listed.begin(), listed.end(), [&](const auto& t) { return t.url == path; }); },
            kCaptureGuard))
            << "the take was not listed";
        return path;
    }
    void shoot(const char* name) {
        QCoreApplication::processEvents();
        const QImage image = qv::test::savePng(*view, QString::fromUtf8(name));
        EXPECT_EQ(image.size(), SystemAudioRecorderView::kFrame * image.devicePixelRatio());
    }
};

} // namespace

TEST(RecorderViewTexts, ClockGainTakeNamesAndTitles) {
    const std::pair<double, const char*> clocks[] = {{0, "00:00"},      {59.99, "00:59"},       {60, "01:00"},
                                                     {3599.5, "59:59"}, {3600, "60:00"},        {6000, "100:00"},
                                                     {-3, "00:00"},     {std::nan(""), "00:00"}};
    for (auto [seconds, want] : clocks)
        EXPECT_EQ(format(seconds), want) << seconds;
    const std::pair<float, const char*> gains[] = {{0, "0.0 dB"},     {0.04f, "0.0 dB"}, {-6, "-6.0 dB"},
                                                   {2.5f, "+2.5 dB"}, {30, "+24.0 dB"},  {-0.06f, "-0.1 dB"}};
    for (auto [dB, want] : gains)
        EXPECT_EQ(gainText(dB), want) << dB;
    // A gap is told to the tenth of a second, and never as nothing.
    const std::pair<std::int64_t, const char*> gaps[] = {{1, "Disk too slow: 0.1 s lost"},
                                                         {57600, "Disk too slow: 1.2 s lost"},
                                                         {48000 * 75, "Disk too slow: 75.0 s lost"}};
    for (auto [frames, want] : gaps)
        EXPECT_EQ(recorder::lostAudioText(frames), want) << frames;
    EXPECT_TRUE(isUnityGain(0.04f));
    EXPECT_FALSE(isUnityGain(-6));
    SystemAudioRecorder::RecordedTake gig;
    gig.url = "/takes/Gig.take.m4a";
    EXPECT_EQ(takeName(gig), "Gig.take");
    EXPECT_EQ(safeTitle(QStringLiteral(" \n\t ")), "Quorvales Recording");
    EXPECT_EQ(safeTitle(QStringLiteral("  Crowd noise #2 \n")), "Crowd noise #2");
}

TEST(RecorderViewTexts, PhaseWordsAndStatusLine) {
    struct Row {
        Kind kind;
        const char* phase;
        const char* status;
        bool alert;
    };
    const Row rows[] = {{Kind::idle, "READY", "mine", false},
                        {Kind::preparing, "ARMING", "Opening capture source…", false},
                        {Kind::recording, "RECORDING", "Recording System Audio", true},
                        {Kind::finishing, "FINALIZING", "Finalizing take…", false},
                        {Kind::ready, "TAKE READY", "mine", false},
                        {Kind::failed, "ERROR", "Source unavailable · gone", true}};
    qv::test::GuiFirst app;
    auto settings = makeMemorySettingsStore();
    qv::test::TempFolder folder;
    Settings s(settings);
    s.set(SystemAudioRecorder::outputFolderKey, folder.path().string());
    SystemAudioRecorder r(s);
    for (const Row& row : rows) {
        Access::phase(r, row.kind, "Source unavailable · gone");
        EXPECT_EQ(phaseText(r.phase()), row.phase);
        EXPECT_EQ(statusText(r, "mine"), row.status);
        EXPECT_EQ(statusIsAlert(r), row.alert);
    }
    // A stale application reads as the whole mix; a device that is not there as "Audio Device".
    r.setSourceMode(SystemAudioRecorder::SourceMode::application);
    r.setSelectedSourceID("app-gone");
    EXPECT_EQ(activeSourceName(r), "System Audio");
    r.setSourceMode(SystemAudioRecorder::SourceMode::device);
    r.setSelectedDeviceID("nothing");
    EXPECT_EQ(activeSourceName(r), "Audio Device");
}

TEST(RecorderWaveform, TraceLiesAboveTheCentreLineClampedToItsReach) {
    qv::test::GuiFirst app;
    constexpr int w = 240, h = 100;
    const auto draw = [](const std::vector<float>& levels) {
        QImage image(w, h, QImage::Format_ARGB32);
        QPainter p(&image);
        RecorderWaveformMonitor::draw(p, w, h, levels);
        return image;
    };
    const QColor bg(6, 8, 14), centre(26, 34, 48);
    // 0.78 of the half height above the centre: y = 50 - 39 = 11.
    const auto lineAt = [&](const QImage& image, int y) {
        int lit = 0;
        for (int x = 4; x < w - 4; ++x)
            lit += qRed(image.pixel(x, y)) > 100 ? 1 : 0;
        return lit;
    };
    for (const auto& levels : {std::vector<float>{}, std::vector<float>{1.0f}}) {
        const QImage image = draw(levels);
        EXPECT_EQ(QColor(image.pixel(10, 10)), bg);
        EXPECT_EQ(QColor(image.pixel(10, 50)), centre);
        EXPECT_EQ(lineAt(image, 11), 0);
    }
    EXPECT_GT(lineAt(draw(std::vector<float>(240, 1.0f)), 11), w - 10);
    EXPECT_GT(lineAt(draw(std::vector<float>(240, 7.0f)), 11), w - 10);
    const QImage silent = draw(std::vector<float>(240, 0.0f));
    EXPECT_GT(lineAt(silent, 50), w - 10);
    EXPECT_EQ(lineAt(draw(std::vector<float>(240, -1.0f)), 50), lineAt(silent, 50))
        << "a negative level lies on the centre";
    // Two entries: one segment from the left edge (silence) to the right edge (full).
    const QImage ramp = draw({0.0f, 1.0f});
    EXPECT_GT(std::max(qRed(ramp.pixel(1, 49)), qRed(ramp.pixel(1, 50))), 100);
    EXPECT_GT(qRed(ramp.pixel(w - 2, 11)), 100);
}

TEST(RecorderSheet, EveryPhaseRendersWithItsControls) {
    RecorderViewRig t;
    auto& r = t.rec();
    EXPECT_EQ(t.find<QLineEdit>("recorder.title")->text(), "System Capture");
    EXPECT_EQ(t.text("recorder.status"), "Monitoring source");
    EXPECT_EQ(t.text("recorder.takeCount"), "0 in output folder");
    EXPECT_TRUE(t.find<QLabel>("recorder.noTakes")->isVisible());
    t.shoot("recorder_idle");

    struct Row {
        Kind kind;
        const char* name;
        const char* button;
        bool recordEnabled, closeEnabled, locked;
    };
    const Row rows[] = {{Kind::preparing, "recorder_preparing", "Record", false, false, true},
                        {Kind::recording, "recorder_recording", "Stop", true, true, true},
                        {Kind::finishing, "recorder_finishing", "Record", false, false, true},
                        {Kind::ready, "recorder_ready", "Record", true, true, false},
                        {Kind::failed, "recorder_failed", "Record", true, true, false}};
    Access::sources(r, {{"app-41", "Firefox", "", 41}}, {{"in-1", "USB Console"}});
    Access::sourceStatus(r, "2 applications · 1 input");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kind == Kind::recording) {
            std::vector<float> history(240);
            for (std::size_t i = 0; i < history.size(); ++i)
                history[i] = 0.5f + 0.45f * std::sin(float(i) / 9.0f);
            Access::meters(r, 0.82f, 0.97f, 0.9f, 1.0f, true, history);
            Access::elapsed(r, 754.6);
        }
        if (row.kind == Kind::finishing) Access::meters(r, 0, 0, 0, 0, false, std::vector<float>(240, 0.0f));
        if (row.kind == Kind::ready) {
            t.take("Crowd-noise-2-20250301-201500.wav");
            t.take("Gig.take.m4a");
            Access::auditioning(r, r.takes().back().id);
        }
        Access::phase(r, row.kind, "Source unavailable · Connection refused");
        EXPECT_EQ(t.find<QPushButton>("recorder.record")->text(), row.button);
        EXPECT_EQ(t.find<QPushButton>("recorder.record")->isEnabled(), row.recordEnabled);
        EXPECT_EQ(t.find<QPushButton>("recorder.close")->isEnabled(), row.closeEnabled);
        for (const char* control : {"recorder.refresh", "recorder.sourceType", "recorder.title", "recorder.format"})
            EXPECT_EQ(t.find(control)->isEnabled(), !row.locked) << control;
        EXPECT_EQ(t.find<QPushButton>("recorder.chooseFolder")->isEnabled(), !row.locked);
        EXPECT_EQ(t.text("recorder.status"), QString::fromStdString(statusText(r, "Monitoring source")));
        t.shoot(row.name);
        if (row.kind == Kind::recording) {
            EXPECT_EQ(t.text("recorder.clock"), "12:34");
            EXPECT_TRUE(t.find<QLabel>("recorder.clip")->isVisible());
            EXPECT_EQ(t.find<RoundedPanel>("recorder.meterWell")->outline(), tone(QVColor::btnStop, 0.85));
        }
        if (row.kind == Kind::finishing) {
            EXPECT_FALSE(t.find<QLabel>("recorder.clip")->isVisible());
            EXPECT_EQ(t.find<RoundedPanel>("recorder.meterWell")->outline(), tone(QVColor::border, 0.85));
        }
    }
    EXPECT_EQ(t.text("recorder.takeCount"), "2 in output folder");
    const QStringList names = t.takeNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains("Gig.take")) << names.join(", ").toStdString();
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
}

// A relist of the same files changes only their rows, so the list keeps its scroll and the pointer's row.
TEST(RecorderSheet, TheTakeListChangesOnlyTheRowsThatDiffer) {
    RecorderViewRig t;
    auto& r = t.rec();
    auto* model = qobject_cast<RecorderTakeModel*>(t.find<QListView>("recorder.takes")->model());
    ASSERT_TRUE(model);
    const auto take = [](const char* name, std::int64_t bytes) {
        return RecordedTake{name, fs::path("/takes") / name, RecordedTake::Clock::time_point::min(), bytes};
    };
    struct Step {
        const char* name;
        std::vector<RecordedTake> takes;
        std::optional<std::string> playing;
        bool reset;
        std::vector<int> changedRows;
    };
    const Step steps[] = {
        {"first listing", {take("a.wav", 1), take("b.wav", 2)}, std::nullopt, true, {}},
        {"a size changed", {take("a.wav", 1), take("b.wav", 9)}, std::nullopt, false, {1}},
        {"audition starts", {take("a.wav", 1), take("b.wav", 9)}, "a.wav", false, {0}},
        {"audition moves", {take("a.wav", 1), take("b.wav", 9)}, "b.wav", false, {0, 1}},
        {"a new take", {take("c.wav", 3), take("a.wav", 1), take("b.wav", 9)}, "b.wav", true, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        Access::takes(r, step.takes);
        Access::auditioning(r, step.playing);
        EXPECT_EQ(resets.size(), step.reset ? 1 : 0);
        std::vector<int> rows;
        for (const auto& change : changes) rows.push_back(change[0].toModelIndex().row());
        EXPECT_EQ(rows, step.changedRows);
        ASSERT_EQ(model->rowCount(), int(step.takes.size()));
        for (int row = 0; row < model->rowCount(); ++row) {
            EXPECT_EQ(model->take(row), step.takes[std::size_t(row)]);
            EXPECT_EQ(model->index(row, 0).data(RecorderTakeModel::auditioningRole).toBool(),
                      step.playing == step.takes[std::size_t(row)].id);
        }
    }
}

TEST(RecorderSheet, GainFormatAndSourceControlsReachTheRecorder) {
    RecorderViewRig t;
    auto& r = t.rec();
    auto* slider = t.find<QSlider>("recorder.gain");
    auto* reset = t.find<QPushButton>("recorder.gainReset");
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(t.text("recorder.gainValue"), "0.0 dB");
    // Each step of a drag is applied and stored, not only the last.
    slider->setValue(-30);
    EXPECT_FLOAT_EQ(r.inputGainDB(), -3.0f);
    EXPECT_DOUBLE_EQ(Settings::standard().get(SystemAudioRecorder::inputGainKey), -3.0);
    slider->setValue(-60);
    EXPECT_EQ(t.text("recorder.gainValue"), "-6.0 dB");
    EXPECT_TRUE(reset->isEnabled());
    reset->click();
    EXPECT_FLOAT_EQ(r.inputGainDB(), 0.0f);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_DOUBLE_EQ(Settings::standard().get(SystemAudioRecorder::inputGainKey), 0.0);

    auto* format = t.find<QComboBox>("recorder.format");
    format->activated(2);
    EXPECT_EQ(r.recordingFormat(), capture::RecordingFormat::aiffPCM);

    // Application, then System, then Application again: the first application, not the one chosen.
    // The list is sorted by name; the chosen application is monitored at once.
    t.directory->apps = std::vector<audiohw::CaptureApplication>{{11, 1, 1, "Firefox"}, {12, 2, 2, "Ardour"}};
    r.refreshSources();
    auto* type = t.find<SegmentedPicker>("recorder.sourceType");
    type->option(1)->click();
    EXPECT_EQ(r.sourceMode(), SystemAudioRecorder::SourceMode::application);
    EXPECT_EQ(r.selectedSourceID(), "app-2");
    auto* apps = t.find<QComboBox>("recorder.application");
    apps->activated(1);
    EXPECT_EQ(r.selectedSourceID(), "app-1");
    EXPECT_EQ(t.text("recorder.sourceName"), "Firefox");
    settleEvents(3);
    EXPECT_EQ(t.opened.size(), 2u);
    EXPECT_EQ(t.text("recorder.sourceStatus"), "Monitoring Firefox");
    t.shoot("recorder_application");
    type->option(1)->click();
    EXPECT_EQ(r.selectedSourceID(), "app-1") << "kept while still listed";
    type->option(0)->click();
    EXPECT_EQ(r.selectedSourceID(), "system-mix");
    type->option(1)->click();
    EXPECT_EQ(r.selectedSourceID(), "app-2");

    // The monitored application quits: the scheduled refresh falls back to the whole mix, opened once.
    settleEvents(3);
    const std::size_t openedBefore = t.opened.size();
    t.directory->apps = std::vector<audiohw::CaptureApplication>{{11, 1, 1, "Firefox"}};
    t.directory->changed();
    QCoreApplication::processEvents();
    ASSERT_TRUE(t.refresh->pending);
    std::exchange(t.refresh->pending, nullptr)();
    settleEvents(3);
    EXPECT_EQ(r.selectedSourceID(), "system-mix");
    EXPECT_EQ(t.opened.size(), openedBefore + 1) << "the fallback was monitored more than once";
    EXPECT_EQ(t.text("recorder.sourceStatus"), "Monitoring System Audio");

    // Input mode with no device: the picker says so and is disabled, and record refuses.
    type->option(2)->click();
    auto* devices = t.find<QComboBox>("recorder.device");
    EXPECT_EQ(devices->currentText(), "No audio input devices available");
    EXPECT_FALSE(devices->isEnabled());
    t.find<QPushButton>("recorder.record")->click();
    EXPECT_EQ(t.view->localStatus(), "Choose an audio input device before recording");
    EXPECT_EQ(r.phase().kind, Kind::idle);
}

TEST(RecorderSheet, RecordStopAndTheirOutcomesInTheStatusLine) {
    RecorderViewRig t;
    auto& r = t.rec();
    auto* record = t.find<QPushButton>("recorder.record");

    // No application open: refused, nothing starts.
    t.find<SegmentedPicker>("recorder.sourceType")->option(1)->click();
    EXPECT_EQ(t.find<QComboBox>("recorder.application")->currentText(), "No audio applications available");
    EXPECT_EQ(t.text("recorder.sourceDescription"), "Open the application you want to capture, then refresh.");
    record->click();
    EXPECT_EQ(t.text("recorder.status"), "Choose an open application before recording");
    EXPECT_EQ(r.phase().kind, Kind::idle);

    // The sound server went away under the monitor, and the start cannot open a capture: the failure's
    // message becomes the window's own.
    t.find<SegmentedPicker>("recorder.sourceType")->option(0)->click();
    settleEvents(3);
    t.refuseStarts = "Connection refused";
    t.opened.back()->endWithError("Connection refused");
    ASSERT_TRUE(
        settleUntil([&] { return r.sourceStatus() == "Source unavailable · Connection refused"; }, kCaptureGuard));
    record->click();
    EXPECT_EQ(t.view->localStatus(), "Arming System Audio…");
    EXPECT_EQ(t.text("recorder.status"), "Opening capture source…");
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
    EXPECT_EQ(r.phase().kind, Kind::failed);
    EXPECT_EQ(t.view->localStatus(), "Source unavailable · Connection refused");
    EXPECT_EQ(t.text("recorder.status"), "Source unavailable · Connection refused");

    // The server is back: a take runs.
    t.refuseStarts.clear();
    record->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
    EXPECT_EQ(t.text("recorder.status"), "Recording System Audio");
    EXPECT_EQ(t.text("recorder.hint"), "Recording post-gain to the selected output folder");
    t.pump(kSecond);

    // Stop: the line says the take is being finalized, then the outcome once it is.
    QStringList shown;
    QObject::connect(&r, &SystemAudioRecorder::phaseChanged, t.view.get(),
                     [&] { shown << t.text("recorder.status"); });
    record->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::finishing; }, kCaptureGuard));
    EXPECT_EQ(shown, QStringList({"Finalizing take…", "Take finalized"}));
    ASSERT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
    ASSERT_TRUE(r.recordingURL());
    EXPECT_EQ(qv::test::readPcm(*r.recordingURL()).info.frames, sf_count_t(kSecond));
    ASSERT_TRUE(settleUntil([&] { return r.takes().size() == 1u; }, kCaptureGuard)) << "the take was not listed";
    EXPECT_EQ(t.text("recorder.takeCount"), "1 in output folder");

    // A take stopped before any audio came leaves no file: the window says so, the line gives the reason.
    shown.clear();
    record->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
    record->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::finishing; }, kCaptureGuard));
    EXPECT_FALSE(r.recordingURL());
    EXPECT_EQ(t.view->localStatus(), "No audio captured");
    EXPECT_EQ(t.text("recorder.status"), QString::fromUtf8(r.phase().message));
    EXPECT_EQ(r.phase().kind, Kind::failed);
    EXPECT_EQ(r.takes().size(), 1u);
}

/// Counts the paints of a label while it shows `text`: what the operator really saw.
class PaintsOf final : public QObject {
public:
    PaintsOf(QLabel* label, QString text) : label_(label), text_(std::move(text)) { label_->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && label_->text() == text_) ++count_;
        return false;
    }

private:
    QLabel* label_;
    QString text_;
    int count_ = 0;
};

// A disk that falls behind during a take: the window says what is lost while recording, Stop returns at
// once with "Finalizing take…" painted while the disk holds the file, and the take's end names the gap.
// Close during a take on a held disk finishes it in view, and the window goes once it is over.
// A long failure (a full disk, deep in a long folder) is one line cut with "…": the window keeps its width
// on the screen, and the whole line is the tooltip, shown at once on a click.
TEST(RecorderSheet, ALongStatusIsCutNotWidenedAndReadWholeOnAClick) {
    RecorderViewRig t;
    auto& r = t.rec();
    const std::string why = "No space left on device (cannot write in /media/" + std::string(60, 'x') +
                            "/Game Day Recordings/Season 2026/Home Opener/Takes)";
    settleEvents(3);
    t.refuseStarts = why;
    t.opened.back()->endWithError(why);
    ASSERT_TRUE(
        settleUntil([&] { return r.sourceStatus().find("No space left") != std::string::npos; }, kCaptureGuard));
    t.find<QPushButton>("recorder.record")->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(r.phase().kind, Kind::failed);
    settleEvents(3);
    auto* status = t.find<ElidedLabel>("recorder.status");
    ASSERT_TRUE(status);
    const QString whole = status->fullText();
    EXPECT_TRUE(whole.endsWith(QString::fromStdString(why))) << whole.toStdString();
    EXPECT_EQ(status->toolTip(), whole);
    EXPECT_TRUE(status->isElided());
    EXPECT_LE(t.view->minimumSizeHint().width(), SystemAudioRecorderView::kFrame.width());
    EXPECT_LE(t.view->window()->width(), SystemAudioRecorderView::kFrame.width());
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_EQ(QToolTip::text(), whole);
    QToolTip::hideText();
    t.shoot("recorder_long_failure");
}

TEST(RecorderSheet, ADiskThatFallsBehindIsShownAndNeverHoldsTheWindow) {
    RecorderViewRig t;
    auto& r = t.rec();
    auto* record = t.find<QPushButton>("recorder.record");
    auto* status = t.find<QLabel>("recorder.status");
    record->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
    t.disk.hold();
    t.pump(7 * kSecond); // more than the ring's seconds
    ASSERT_TRUE(t.disk.waitUntilSomethingWaits());
    ASSERT_TRUE(settleUntil([&] { return status->text().contains("Disk too slow"); }, kCaptureGuard));
    const QString lost = QString::fromStdString(recorder::lostAudioText(r.lostFrames()));
    EXPECT_EQ(status->text(), "Recording System Audio · " + lost);
    t.shoot("recorder_disk_too_slow");

    PaintsOf finalizing(status, QStringLiteral("Finalizing take…"));
    record->click();
    EXPECT_EQ(r.phase().kind, Kind::finishing) << "Stop waited for the disk";
    EXPECT_TRUE(settleUntil([&] { return finalizing.count() > 0; }, kCaptureGuard))
        << "the finishing was never painted";
    t.shoot("recorder_finalizing_held_disk");
    t.disk.release();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::finishing; }, kCaptureGuard));
    ASSERT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
    EXPECT_EQ(status->text(), "Take finalized · " + lost);
    EXPECT_TRUE(statusIsAlert(r));
    EXPECT_EQ(qv::test::readPcm(*r.recordingURL()).info.frames + r.lostFrames(), sf_count_t(7 * kSecond));
    t.shoot("recorder_take_with_gap");

    // Close during a take on a held disk.
    record->click();
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
    EXPECT_EQ(status->text(), "Recording System Audio") << "the last take's gap is not this one's";
    t.disk.hold();
    t.pump(kSecond / 2);
    ASSERT_TRUE(t.disk.waitUntilSomethingWaits());
    auto* close = t.find<QPushButton>("recorder.close");
    close->click();
    EXPECT_EQ(r.phase().kind, Kind::finishing);
    EXPECT_TRUE(t.view->isVisible());
    EXPECT_FALSE(close->isEnabled());
    t.disk.release();
    EXPECT_TRUE(settleUntil([&] { return !t.view->isVisible(); }, kCaptureGuard));
    EXPECT_EQ(t.store->shell().statusMessage(), "Audio Recorder · Take finalized");
}

// Record on a disk that does not answer while the take's file is made: the click returns at once and the
// window stays live (ARMING); a file the disk makes within the bound holds the audio that came meanwhile,
// and past the bound the start fails with the disk's words while Record and Close work again.
TEST(RecorderSheet, RecordOnADiskThatDoesNotAnswerKeepsTheWindowLive) {
    RecorderViewRig t;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    t.disk.hold();
    t.find<QPushButton>("recorder.record")->click();
    EXPECT_EQ(t.rec().phase().kind, Kind::preparing);
    ASSERT_TRUE(settleUntil([&] { return t.disk.somethingWaits(); }, kCaptureGuard));
    t.pump(kSecond / 2);
    ticks = 0;
    EXPECT_TRUE(settleUntil([&] { return ticks >= 5; }, kCaptureGuard)) << "the window's event loop stood still";
    EXPECT_TRUE(t.disk.somethingWaits());
    EXPECT_EQ(t.rec().phase().kind, Kind::preparing);
    EXPECT_EQ(t.text("recorder.phase"), "ARMING");
    EXPECT_EQ(t.text("recorder.status"), "Opening capture source…");
    t.shoot("recorder_starting_held_disk");
    t.disk.release();
    ASSERT_TRUE(settleUntil([&] { return t.rec().phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(t.rec().phase().kind, Kind::recording) << t.rec().phase().message;
    t.pump(kSecond / 2);
    t.find<QPushButton>("recorder.record")->click();
    ASSERT_TRUE(settleUntil([&] { return t.rec().phase().kind != Kind::finishing; }, kCaptureGuard));
    ASSERT_EQ(t.rec().phase().kind, Kind::ready) << t.rec().phase().message;
    EXPECT_EQ(qv::test::readPcm(*t.rec().recordingURL()).info.frames, sf_count_t(kSecond));

    t.view.reset();
    t.diskBound = std::chrono::milliseconds(200);
    t.view.reset(t.make());
    t.view->show();
    settleEvents(3);
    t.disk.hold();
    t.find<QPushButton>("recorder.record")->click();
    ASSERT_TRUE(settleUntil([&] { return t.rec().phase().kind != Kind::preparing; }, kCaptureGuard));
    const std::string silent = "The disk did not answer for 0.2 s · nothing was recorded";
    EXPECT_EQ(t.rec().phase(), (SystemAudioRecorder::Phase{Kind::failed, silent}));
    EXPECT_EQ(t.view->localStatus(), silent);
    EXPECT_EQ(t.text("recorder.status"), QString::fromStdString(silent));
    EXPECT_EQ(t.text("recorder.phase"), "ERROR");
    EXPECT_TRUE(t.find<QPushButton>("recorder.record")->isEnabled());
    EXPECT_TRUE(t.find<QPushButton>("recorder.close")->isEnabled());
    t.shoot("recorder_start_disk_silent");
    t.disk.release();

    // Recording, the disk stops answering: the take ends by itself with what was written.
    t.find<QPushButton>("recorder.record")->click();
    ASSERT_TRUE(settleUntil([&] { return t.rec().phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(t.rec().phase().kind, Kind::recording) << t.rec().phase().message;
    t.disk.hold();
    t.pump(7 * kSecond);
    ASSERT_TRUE(settleUntil([&] { return t.rec().phase().kind == Kind::failed; }, kCaptureGuard));
    const std::string ended = "The disk did not answer for 0.2 s · the take ends with what was written · " +
                              recorder::lostAudioText(t.rec().lostFrames());
    EXPECT_EQ(t.text("recorder.status"), QString::fromStdString(ended));
    EXPECT_EQ(t.find<QPushButton>("recorder.record")->text(), "Record");
    t.shoot("recorder_disk_silent_while_recording");
    t.disk.release();
}

TEST(RecorderSheet, TakesArePlacedRevealedAndTheFolderChosen) {
    RecorderViewRig t;
    auto& r = t.rec();
    using Part = RecorderTakeDelegate::Part;
    const fs::path gig = t.take("Gig.take.wav");
    t.clickTake(0, Part::board);
    EXPECT_EQ(t.view->localStatus(), "Audio Recorder → Board · Gig.take");
    EXPECT_EQ(t.store->document().currentPage().buttons.front().filePath.value_or(""), gig.string());

    // Play on the row auditions the take, and the row shows that it plays.
    t.clickTake(0, Part::audition);
    ASSERT_EQ(r.auditioningTakeID(), std::optional<std::string>(r.takes().front().id));
    EXPECT_TRUE(
        t.find<QListView>("recorder.takes")->model()->index(0, 0).data(RecorderTakeModel::auditioningRole).toBool());

    t.clickTake(0, Part::reveal);
    ASSERT_EQ(t.rig.prompter->revealed.size(), 1u);
    EXPECT_EQ(t.rig.prompter->revealed.back(), gig);
    t.find<QPushButton>("recorder.showFolder")->click();
    EXPECT_EQ(t.rig.prompter->revealed.back(), r.outputFolderURL());

    // Fill the page, then: the store's message, and nothing changes.
    while (t.store->editing().importRenderedAudioToBoard(gig, "filler", "Test")) {
    }
    const ShowSet before = t.store->document().show();
    for (const auto& [part, button] : {std::pair{Part::board, "board"}, std::pair{Part::stack, "stack"}}) {
        t.store->shell().setStatusMessage("Ready");
        t.clickTake(0, part);
        EXPECT_EQ(t.view->localStatus(), "No empty pad — free a pad or add a page first") << button;
        EXPECT_EQ(t.text("recorder.status"), "No empty pad — free a pad or add a page first");
        EXPECT_EQ(t.store->document().show(), before) << button;
    }

    // The folder panel: cancelled changes nothing; a folder chosen is taken and said.
    const std::string status = t.view->localStatus();
    t.find<QPushButton>("recorder.chooseFolder")->click();
    EXPECT_EQ(t.view->localStatus(), status);
    const fs::path other = t.rig.folder.path() / "Other takes";
    t.rig.prompter->openAnswers.push_back(other);
    t.find<QPushButton>("recorder.chooseFolder")->click();
    EXPECT_TRUE(t.rig.prompter->panelsShown.back().foldersOnly);
    EXPECT_EQ(r.outputFolderURL(), other);
    EXPECT_EQ(t.view->localStatus(), "Output folder updated");
    EXPECT_TRUE(settleUntil([&] { return t.text("recorder.takeCount") == "0 in output folder"; }, kCaptureGuard));
}

// The takes' list by keys alone: Tab reaches it on the first take, the arrows choose a take and a button
// of its row (the ring around that button the only change to the list's look), and Return, Enter or
// Space does what a click on the button does; a click takes the ring away; assistive tools read each
// row's buttons by name.
TEST(RecorderSheet, TheTakeListIsWorkedByKeysAsByClicks) {
    RecorderViewRig t;
    auto& r = t.rec();
    using Part = RecorderTakeDelegate::Part;
    t.take("First.wav");
    t.take("Second.wav");
    ASSERT_EQ(r.takes().size(), 2u);
    auto* list = t.find<RecorderTakeView>("recorder.takes");
    QApplication::setActiveWindow(t.view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.view.get()));
    const auto shot = [&] { return list->viewport()->grab().toImage(); };
    const auto rect = [&](int row, Part part) {
        return list->delegate()->partRect(part, list->visualRect(list->model()->index(row, 0)));
    };
    // The ring's colour just outside the button's top and left edges.
    const auto ringed = [&](const QImage& image, int row, Part part) {
        const QRect b = rect(row, part);
        const auto near = [&](QPoint at) {
            const QColor c = image.pixelColor(at), a = QVChrome::accent;
            return std::abs(c.red() - a.red()) + std::abs(c.green() - a.green()) + std::abs(c.blue() - a.blue()) < 60;
        };
        return near({b.center().x(), b.top() - 2}) && near({b.left() - 2, b.center().y()});
    };
    const QImage unfocused = shot();
    t.shoot("recorder_takes_unfocused");

    auto* choose = t.find<QPushButton>("recorder.chooseFolder");
    choose->setFocus(Qt::TabFocusReason);
    QTest::keyClick(choose, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list) << "Tab goes from the folder's buttons to the takes";
    EXPECT_EQ(list->currentIndex().row(), 0);
    t.shoot("recorder_takes_by_keys");
    {
        const QImage focused = shot();
        ASSERT_TRUE(ringed(focused, 0, Part::audition));
        const QRect ring = rect(0, Part::audition).adjusted(-4, -4, 4, 4);
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (!ring.contains(x, y)) {
                    ASSERT_EQ(focused.pixel(x, y), unfocused.pixel(x, y))
                        << "only the ring is new, at " << x << "," << y;
                }
    }

    const auto did = [&](Part part, int row) -> ::testing::AssertionResult {
        const RecordedTake& take = r.takes()[std::size_t(row)];
        const std::string name = takeName(take);
        switch (part) {
        case Part::audition:
            if (r.auditioningTakeID() == std::optional<std::string>(take.id)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not auditioning " << name;
        case Part::board:
        case Part::stack: {
            const std::string said =
                "Audio Recorder → " + std::string(part == Part::board ? "Board" : "Stack") + " · " + name;
            if (t.view->localStatus() == said) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << t.view->localStatus();
        }
        case Part::reveal:
            if (!t.rig.prompter->revealed.empty() && t.rig.prompter->revealed.back() == take.url)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not revealed: " << name;
        }
        return ::testing::AssertionFailure();
    };
    struct Step {
        std::vector<Qt::Key> moves;
        Qt::Key press;
        int row;
        Part part;
    };
    const Step steps[] = {
        {{}, Qt::Key_Return, 0, Part::audition},
        {{Qt::Key_Right}, Qt::Key_Return, 0, Part::board},
        {{Qt::Key_Down, Qt::Key_Right}, Qt::Key_Enter, 1, Part::stack},
        {{Qt::Key_Right, Qt::Key_Right}, Qt::Key_Space, 1, Part::reveal}, // the last button holds the ring
        {{Qt::Key_Up}, Qt::Key_Return, 0, Part::reveal},                  // the ring keeps its button
        {{Qt::Key_Down, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, Qt::Key_Space, 1, Part::audition},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "row " << step.row << " part " << int(step.part));
        for (const Qt::Key key : step.moves)
            QTest::keyClick(list, key);
        ASSERT_EQ(list->currentIndex().row(), step.row);
        const QImage image = shot();
        for (const Part part : {Part::audition, Part::board, Part::stack, Part::reveal})
            EXPECT_EQ(ringed(image, step.row, part), part == step.part) << int(part);
        t.rig.prompter->revealed.clear();
        QTest::keyClick(list, step.press);
        EXPECT_TRUE(did(step.part, step.row));
    }

    // A click works as before and takes the ring away; the list keeps the focus.
    t.clickTake(1, Part::stack);
    EXPECT_TRUE(did(Part::stack, 1));
    const QImage clicked = shot();
    for (const Part part : {Part::audition, Part::board, Part::stack, Part::reveal})
        EXPECT_FALSE(ringed(clicked, 0, part) || ringed(clicked, 1, part)) << int(part);

    // The second take auditions since the last step.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QString::fromStdString(takeName(r.takes()[1])));
    for (const Part part : {Part::audition, Part::board, Part::stack, Part::reveal})
        EXPECT_TRUE(cell->text(QAccessible::Description).contains(takeActionName(part, true)))
            << cell->text(QAccessible::Description).toStdString();
}

TEST(RecorderSheet, ClosingDuringATakeFinalizesItAndReleasesTheRecorder) {
    RecorderViewRig t;
    t.view.reset();
    auto* dialog = new QDialog;
    SystemAudioRecorderView* view = t.make(dialog);
    dialog->show();
    settleEvents(3);
    QPointer<SystemAudioRecorder> rec = &view->recorder();
    auto* close = view->findChild<QPushButton*>("recorder.close");

    // Escape, Close and the window's own close are refused while the take starts.
    view->findChild<QPushButton*>("recorder.record")->click();
    ASSERT_EQ(rec->phase().kind, Kind::preparing);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(close->isEnabled());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());

    // While recording, Close closes: the take is finalized in view first, the window goes once it is,
    // the main window's status line says how it ended, and the recorder with its capture goes too.
    ASSERT_TRUE(settleUntil([&] { return rec->phase().kind != Kind::preparing; }, kCaptureGuard));
    ASSERT_EQ(rec->phase().kind, Kind::recording) << rec->phase().message;
    t.pump(kSecond / 2);
    EXPECT_TRUE(close->isEnabled());
    close->click();
    EXPECT_EQ(rec->phase().kind, Kind::finishing);
    EXPECT_TRUE(settleUntil([&] { return !dialog->isVisible(); }, kCaptureGuard));
    EXPECT_EQ(t.store->shell().statusMessage(), "Audio Recorder · Take finalized");
    delete dialog;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rec);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(t.takes))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(qv::test::readPcm(files[0]).info.frames, sf_count_t(kSecond / 2));

    // Reopened, the sheet lists it.
    t.view.reset(t.make());
    t.view->show();
    settleEvents(3);
    EXPECT_TRUE(settleUntil([&] { return t.text("recorder.takeCount") == "1 in output folder"; }, kCaptureGuard));
    EXPECT_EQ(t.takeNames(), QStringList{QString::fromStdString(files[0].stem().string())});
}

TEST(RecorderSheet, TheSheetsRecorderCapturesWithTheStoresHardware) {
    // The store was built on the test's capture: the sheet's recorder lists and monitors from it.
    RecorderViewRig t;
    t.view.reset();
    t.directory = nullptr;
    ShellParts parts;
    addRecorderParts(parts);
    const std::size_t before = t.opened.size();
    std::unique_ptr<QWidget> sheet(parts.sheets.at(ShellState::Sheet::showSystemAudioRecorder)(*t.store, nullptr));
    auto* view = qobject_cast<SystemAudioRecorderView*>(sheet.get());
    ASSERT_TRUE(view);
    view->show();
    settleEvents(3);
    EXPECT_EQ(t.opened.size(), before + 1) << "the sheet's recorder did not monitor the test's source";
    EXPECT_TRUE(t.directory) << "the sheet's recorder did not list from the test's directory";
}
