#pragma once
// Library view tests: a real store on the dummy backend with the real library service (the poll driven
// by hand, no start-up scan), clicks on list rows, and waiting for the service's scans; fixture WAVs and
// the event-loop wait are the service tests' own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/waveform/WaveformAnalyzer.h"
#include "library/MediaLibraryService.h"
#include "library_service/LibraryKit.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/ViewImages.h"

namespace qv::libviewtest {

namespace fs = std::filesystem;
using library::MediaLibraryService;

using libtest::kScanGuard;
using libtest::settleUntil;
using libtest::wav;

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct LibraryViewRig : test::GuiFirst {
    test::StoreRig rig;
    std::shared_ptr<MediaLibraryService> library;
    AppStore* store = nullptr;

    /// `before` runs before the library is made, given the path of its snapshot file; `configure` may change
    /// the library's options.
    explicit LibraryViewRig(const std::function<void(const fs::path&)>& before = {},
                            const std::function<void(library::MediaLibraryOptions&)>& configure = {}) {
        // The sheets live in the main window's styled application.
        ShellStyle::applyToApplication(test::guiApp());
        ShellIcons::clearUnresolvedRequests();
        library::MediaLibraryOptions o;
        o.duration = WaveformAnalyzer::quickDurationOfOpen;
        o.snapshotFile = rig.folder / "support" / "media-library.json";
        if (before) before(o.snapshotFile);
        o.pollIntervalMs = 0;
        o.startupScan = false;
        if (configure) configure(o);
        library = std::make_shared<MediaLibraryService>(std::move(o));
        rig.services.library = library;
        store = &rig.start();
        // A blank show: the start show's stock pads would fill the page.
        store->document().setShow(ShowSet::empty("Library"));
    }
    ~LibraryViewRig() {
        settleLibrary();
        library->waitForWrites();
    }

    /// Lets queued scans start and run to their end.
    void settleLibrary() {
        qv::test::settleEvents();
        EXPECT_TRUE(settleUntil([&] { return !library->isScanning(); }, kScanGuard));
        qv::test::settleEvents();
    }
    void addRoot(const fs::path& folder) {
        library->addRoot(folder, true);
        settleLibrary();
    }
    SoundPage page() const { return store->document().currentPage(); }
    /// Pads of the current page that hold a file, their titles in pad order.
    std::vector<std::string> filledTitles() const {
        std::vector<std::string> out;
        const SoundPage p = page();
        for (const auto& b : p.buttons)
            if (b.filePath && !b.filePath->empty()) out.push_back(b.title);
        return out;
    }
    fs::path folder(const std::string& name) const { return rig.folder.path() / name; }
};

/// Clicks at `at` in the list's viewport (press and release, as a mouse does).
inline void clickList(QTreeView& list, QPoint at) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at); }

/// Triggers the menu item with that text; false when the menu has none.
inline bool trigger(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) {
            a->trigger();
            return true;
        }
    return false;
}

} // namespace qv::libviewtest
