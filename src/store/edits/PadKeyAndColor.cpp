// A pad's hotkey and colour as the operator sets them from the inspector and the tiles' menu.
#include <QString>

#include <algorithm>

#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {

namespace {

std::string keyPadName(const SoundButton& pad) { return pad.title.empty() ? "an untitled pad" : pad.title; }

/// One character, a letter in small as a bare key types it; nothing for anything else. Case is changed
/// per code point so that a letter never becomes two.
std::optional<std::string> hotkeyAsTyped(const std::string& typed) {
    const auto points = QString::fromStdString(typed).toUcs4();
    if (points.size() != 1 || QChar::isSpace(points[0])) return std::nullopt;
    const char32_t lower = QChar::toLower(points[0]);
    return QString::fromUcs4(&lower, 1).toStdString();
}

/// The key as the operator reads it in a sentence: "F", "7".
std::string spokenKey(const std::string& key) {
    const auto points = QString::fromStdString(key).toUcs4();
    if (points.size() != 1) return key;
    const char32_t upper = QChar::toUpper(points[0]);
    return QString::fromUcs4(&upper, 1).toStdString();
}

bool sameHotkey(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

/// The other pad of `padId`'s page that `key` fires, if any.
std::optional<SoundButton> holderOnPage(const ShowSet& show, const Uuid& padId, const std::string& key) {
    for (const auto& group : show.groups)
        for (const auto& page : group.pages) {
            const bool here = std::any_of(page.buttons.begin(), page.buttons.end(),
                                          [&](const SoundButton& b) { return b.id == padId; });
            if (!here) continue;
            for (const auto& b : page.buttons)
                if (b.id != padId && b.hotkey && sameHotkey(*b.hotkey, key)) return b;
            return std::nullopt;
        }
    return std::nullopt;
}

} // namespace

bool ShowEditing::assignHotkey(const Uuid& padId, std::optional<std::string> key) {
    auto pad = document_.show().button(padId);
    if (!pad) return false;
    const std::optional<std::string> next = key ? hotkeyAsTyped(*key) : std::nullopt;
    if (key && !next) return false; // not one character: nothing a bare key fires
    if (pad->hotkey == next) return true;
    if (!next) {
        document_.registerUndo("Clear Hotkey");
        pad->hotkey.reset();
        updateButton(*pad, false);
        status_.set("Hotkey cleared · " + keyPadName(*pad));
        return true;
    }
    auto holder = holderOnPage(document_.show(), padId, *next);
    if (holder) {
        const StoreAlert ask{spokenKey(*next) + " is " + keyPadName(*holder) + "’s key",
                             "Move it to " + keyPadName(*pad) + "? " + keyPadName(*holder) + " is then left without a hotkey.",
                             {"Move it here", "Cancel"}};
        if (prompter_.alert(ask) != 0) return false;
    }
    document_.registerUndo(holder ? "Move Hotkey" : "Set Hotkey");
    if (holder) {
        holder->hotkey.reset();
        updateButton(*holder, false);
    }
    pad->hotkey = next;
    updateButton(*pad, false);
    status_.set("Hotkey " + spokenKey(*next) + " · " + keyPadName(*pad));
    return true;
}

void ShowEditing::setButtonColor(const Uuid& padId, std::optional<std::uint32_t> rgb) {
    auto pad = document_.show().button(padId);
    if (!pad) return;
    if (rgb) *rgb &= 0xFFFFFFu;
    if (pad->colorOverride == rgb) return;
    document_.registerUndo("Pad Color");
    pad->colorOverride = rgb;
    updateButton(*pad, false);
}

} // namespace qv
