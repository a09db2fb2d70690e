/*
 * Builds a plain text summary of the open show: header lines, missing media, the selected board
 * with its pages, then the pads of the current page. Lines are gathered in order in one vector and
 * joined at the end, so the order of the add calls is the order of the report. The document, view
 * and shell parts of the store are only read.
 */
#include "app/proof/ProofReport.h"

#include <QDateTime>

#include <filesystem>

#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaIntegrity.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::app {

namespace {

// These cap the listings only; the counts printed before them cover all items. With 25 missing
// files the count line says 25 and 20 are listed.
constexpr std::size_t kMissingListed = 20;
constexpr std::size_t kPadsListed = 12;

// A pad may have no path at all or an empty one; both count as an empty pad.
bool hasPath(const SoundButton& pad) { return pad.filePath && !pad.filePath->empty(); }

// The error_code overload makes a failed lookup answer false instead of throwing out of the
// report.
bool fileAt(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string utcStamp(const Date& now) {
    // The time is converted in UTC because the suffix "+0000" is fixed text; local time would make
    // the stamp wrong.
    const auto t = QDateTime::fromMSecsSinceEpoch(qint64(now.secondsSince1970 * 1000.0), Qt::UTC);
    return t.toString("yyyy-MM-dd HH:mm:ss").toStdString() + " +0000";
}

} // namespace

std::string boardProofReport(const AppStore& store, const Date& now, const std::string& version) {
    const ShowSet& show = store.document().show();
    std::vector<std::string> lines;
    const auto add = [&](std::string line) { lines.push_back(std::move(line)); };

    add("Quorvales board proof " + utcStamp(now));
    add("version " + (version.empty() ? std::string("?") : version));
    add("show " + show.name);
    add("setURL " + (store.document().setURL() ? store.document().setURL()->string() : std::string("(draft)")));
    add(std::string("dirty ") + (store.document().isDirty() ? "true" : "false"));
    add(std::string("workspace ") + (store.view().workspaceMode() == WorkspaceMode::stacks ? "stacks" : "board"));
    add("searchText " + (store.shell().searchText().empty() ? std::string("(empty)") : store.shell().searchText()));
    add("groups " + std::to_string(show.groups.size()));

    const auto missing = MediaIntegrity::missingItems(show);
    add("missingMediaCount " + std::to_string(missing.size()));
    for (std::size_t i = 0; i < missing.size() && i < kMissingListed; ++i) {
        const auto& m = missing[i];
        add("  missing " + m.groupLetter + "/" + m.pageName + " " + m.title + " path=" + m.oldPath);
    }

    if (show.groups.empty()) {
        // A show without boards still gets its report: no board, no pages.
        add("selectedBoard (none)");
        add("pages 0");
    } else {
        const auto gi = show.selectedGroupIndex;
        // An index out of range falls back to the first board: index 5 with 3 groups shows group
        // 0. The size is cast to a signed type so that a negative index is not compared as a huge
        // unsigned one.
        const SoundGroup& board =
            gi >= 0 && gi < std::int64_t(show.groups.size()) ? show.groups[std::size_t(gi)] : show.groups.front();
        add("selectedBoard " + board.letter + " " + board.name);
        add("pages " + std::to_string(board.pages.size()));
        for (std::size_t i = 0; i < board.pages.size(); ++i) {
            const SoundPage& page = board.pages[i];
            std::string flags;
            if (page.isPlaylist) flags = "P";
            // The comma appears only after an earlier flag, so a page with both reads
            // "P,S(data-only)".
            if (page.isSpecial) flags += (flags.empty() ? "" : ",") + std::string("S(data-only)");
            add("  page[" + std::to_string(i) + "] " + page.name + " buttons=" + std::to_string(page.buttons.size()) +
                " " + flags);
        }
    }

    const SoundPage page = store.document().currentPage();
    int ok = 0, miss = 0, empty = 0;
    for (const auto& pad : page.buttons) {
        // A pad whose stored path is gone still counts as ok when resolvedPath finds a file for
        // it.
        if (!hasPath(pad))
            ++empty;
        else if (fileAt(*pad.filePath) || MediaIntegrity::resolvedPath(*pad.filePath))
            ++ok;
        else
            ++miss;
    }
    add("currentPage " + page.name + " pathOk=" + std::to_string(ok) + " pathMiss=" + std::to_string(miss) +
        " empty=" + std::to_string(empty));
    for (std::size_t i = 0; i < page.buttons.size() && i < kPadsListed; ++i) {
        const auto& pad = page.buttons[i];
        // Tests the stored path alone, so a pad found only through resolvedPath says "no" here
        // although it was counted in pathOk.
        const std::string exists = !hasPath(pad) ? "n/a" : (fileAt(*pad.filePath) ? "yes" : "no");
        add("  pad[" + std::to_string(i) + "] title=" + (pad.title.empty() ? std::string("—") : pad.title) +
            " pathExists=" + exists);
    }

    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

} // namespace qv::app
