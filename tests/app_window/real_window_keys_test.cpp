// The real program's menu keys after its windows close, in a real X window on an X server of the test's
// own: without a window manager, and with one that draws title bars (openbox). Settings, the project sheet and the quit
// question, closed by Escape and by their default button, each give the keyboard back to the main window, where Ctrl+S
// and Ctrl+Q act at once; the last Ctrl+Q, with the show saved, ends the program cleanly.
#include <QTest>

#include <functional>

#include "XDisplay.h"
#include "app/AppTestSupport.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Date.h"
#include "store/demo/DemoFactory.h"
#include "store/persistence/ProjectDraft.h"

namespace qv::test {
namespace {

constexpr int kWaitMs = 10000; // a window coming or going on a loaded machine

/// The program on `x`, started on a show with unsaved changes (its working draft says so), and the keys
/// an operator types into it.
struct KeysOnDisplay {
    XDisplay& x;
    ProgramHome home;
    std::unique_ptr<Program> program;
    QString main; // the main window's X id

    explicit KeysOnDisplay(XDisplay& display) : x(display) {}

    ::testing::AssertionResult start() {
        home.withStockPack();
        const auto document = home.folder / "Gala Night.quorvale";
        QuorvalePaths::setBaseFolders(home.data(), home.home() / "Documents"); // the program's own
        StockSFX stock;
        ShowSet show = DemoFactory(stock).buildDemoShow();
        show.name = "Gala Night"; // a show of the venue's own, not the stock demo (which a start rebuilds)
        const auto encoded = json::encodePretty(show);
        if (!encoded.text || !writeFileAtomically(document, *encoded.text))
            return ::testing::AssertionFailure() << "the show was not written";
        // The session the program comes back to: this show, with changes not yet saved.
        if (!ProjectDraft::flushWorkingDraft(
                DraftMeta::of(show, document, true, std::nullopt, std::nullopt, Date::now()), show))
            return ::testing::AssertionFailure() << "the working draft was not written";
        program = std::make_unique<Program>(home);
        auto env = home.environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.name());
        program->process.setProcessEnvironment(env);
        program->start({});
        if (!program->waitForOutput("Quorvales ready", 30000))
            return ::testing::AssertionFailure() << "the program did not start: " << program->err.toStdString();
        if (!program->out.contains("Restored unsaved work"))
            return ::testing::AssertionFailure()
                   << "the unsaved session did not come back: " << program->out.toStdString();
        QDeadlineTimer deadline(kWaitMs);
        while (main.isEmpty() && !deadline.hasExpired()) {
            for (const XDisplay::Window& w : x.windowsOf(program->process.processId()))
                if (w.name.contains("Gala Night")) main = w.id;
            if (main.isEmpty()) QTest::qWait(100);
        }
        if (main.isEmpty()) return ::testing::AssertionFailure() << "no main window on " << x.name().toStdString();
        return keyboardInMain();
    }

    /// The program's visible window named `name` (the main one never), or nothing.
    std::optional<XDisplay::Window> window(const QString& name) {
        for (const XDisplay::Window& w : x.windowsOf(program->process.processId()))
            if (w.id != main && (w.name == name || w.name.startsWith(name + QStringLiteral(" \u2014 ")))) return w;
        return std::nullopt;
    }
    /// Within a while, the window named `name` is up with the keyboard (`up`), or is gone.
    ::testing::AssertionResult waitFor(const QString& name, bool up) {
        QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            const auto w = window(name);
            if (up ? w && x.focused() == w->id : !w) return ::testing::AssertionSuccess();
            if (deadline.hasExpired() || program->process.state() != QProcess::Running) break;
            QTest::qWait(50);
        }
        return ::testing::AssertionFailure()
               << name.toStdString() << (up ? " did not come up with the keyboard" : " stayed up");
    }
    ::testing::AssertionResult keyboardInMain() {
        QDeadlineTimer deadline(kWaitMs);
        while (x.focused() != main && !deadline.hasExpired())
            QTest::qWait(50);
        if (x.focused() == main) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keyboard is in window " << x.focused().toStdString()
                                             << ", not in the main window " << main.toStdString();
    }
    ::testing::AssertionResult key(const QString& keys) {
        QString why;
        if (!x.xdotool({"key", keys}, &why)) return ::testing::AssertionFailure() << why.toStdString();
        return ::testing::AssertionSuccess();
    }
    /// `keys` opens the window named `name` and `closing` closes it; the keyboard is back in the main window.
    ::testing::AssertionResult openAndClose(const QString& keys, const QString& name, const QString& closing) {
        for (auto step : std::initializer_list<std::function<::testing::AssertionResult()>>{
                 [&] { return key(keys); }, [&] { return waitFor(name, true); }, [&] { return key(closing); },
                 [&] { return waitFor(name, false); }, [&] { return keyboardInMain(); }})
            if (auto r = step(); !r)
                return r << " (" << keys.toStdString() << ", then " << closing.toStdString() << ")";
        return ::testing::AssertionSuccess();
    }

    /// The walk: each window, closed by Escape and by its default button, twice; after each Ctrl+S opens
    /// the project sheet. Then the project sheet's Save (Return) and Ctrl+Q, which ends the program.
    void walk() {
        ASSERT_TRUE(start());
        const QString sheet = QStringLiteral("Save Project");
        const QString question = QStringLiteral("Quorvales"); // the quit question's title
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(openAndClose("ctrl+comma", "Settings", "Escape"));
            ASSERT_TRUE(openAndClose("ctrl+s", sheet, "Escape"));
            ASSERT_TRUE(openAndClose("ctrl+comma", "Settings", "Return")) << "Done";
            ASSERT_TRUE(openAndClose("ctrl+s", sheet, "Escape"));
            ASSERT_TRUE(openAndClose("ctrl+q", question, "Escape")) << "the quit question's Cancel";
            ASSERT_TRUE(openAndClose("ctrl+s", sheet, "Escape"));
        }
        // Saved by the sheet's Save, the show has nothing to ask about: Ctrl+Q ends the program.
        ASSERT_TRUE(openAndClose("ctrl+s", sheet, "Return"));
        ASSERT_TRUE(key("ctrl+q"));
        ASSERT_TRUE(program->waitForExit(30000)) << "Ctrl+Q did not end the program";
        EXPECT_EQ(program->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->process.exitCode(), 0) << program->err.toStdString();
    }
};

/// The walk on an X server of the test's own (the keyboard focus is the display's, so no other test's
/// program may share it), with `manager`.
void walkOnOwnDisplay(OwnDisplay::Manager manager) {
    guiApp();
    OwnDisplay desktop(manager);
    const auto display = desktop.start();
    ASSERT_TRUE(display) << "no X server of the test's own (scripts/install-deps.sh installs Xvfb and openbox)";
    XDisplay x(*display);
    KeysOnDisplay(x).walk();
}

TEST(RealWindowKeys, MenuKeysActAfterEveryWindowClosesWithoutAWindowManager) {
    walkOnOwnDisplay(OwnDisplay::Manager::none);
}

TEST(RealWindowKeys, MenuKeysActAfterEveryWindowClosesUnderAWindowManagerWithTitleBars) {
    walkOnOwnDisplay(OwnDisplay::Manager::openbox);
}

} // namespace
} // namespace qv::test
