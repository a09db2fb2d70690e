#pragma once
// The demo show "Game Day": a ready-to-play board of stock sounds (crowds, horns, organ, utility calls and
// 24 walk-ups), built from the stock sound pack, with generated tones standing in for any sound the pack
// cannot supply.
// Threads: the main thread; building the show may install the stock pack (see StockSFX) and reads the
// header of each stock file it places.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ShowSet.h"
#include "store/demo/StockSFX.h"

namespace qv {

class DemoFactory {
public:
    /// The stock pack the demo is built from (the installed default show records it).
    static constexpr std::string_view stockPackVersion = StockSFX::kPackVersion;
    static constexpr const char* kDemoShowName = "Game Day";

    /// The name of the earlier built-in demo show (whose files are removed at installation).
    static const std::string& privateImportShowName();
    /// True for the two stock demo show names, compared exactly: a working draft of such a show is a draft
    /// of the demo. Pure.
    static bool isStockDemoShowName(std::string_view name);

    explicit DemoFactory(StockSFX& stock) : stock_(stock) {}

    /// The demo show, in memory only. Makes sure the stock pack is installed (forced: every sound file is
    /// checked whole) and gives each pad its stock file and duration.
    ShowSet buildDemoShow();

    /// One pad of a page's slot list: title, subtitle, stock sound, hotkey, seconds to play (or the file's
    /// whole length).
    struct Slot {
        std::string_view title, subtitle, key, hotkey;
        std::optional<double> seconds;
    };

private:
    void fill(SoundPage& page, const std::vector<Slot>& slots);
    SoundButton stockPad(const Slot& slot, double fallbackHz, double fallbackSeconds);

    StockSFX& stock_;
    /// Stock file lengths measured while one show is built (several pads share a file).
    std::map<std::filesystem::path, double> measured_;
};

} // namespace qv
