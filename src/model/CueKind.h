#pragma once
// The kinds of pad, and in one table what each kind is to the rest of the program: the media it plays,
// whether a stack hears its end, whether it is an empty cell without a file, whether the LAN lists it, how
// the tile marks it and which cue editor tab it opens on. A new kind is one row here; the compiler then
// names every switch over a kind or over one of these answers that does not handle it yet.
namespace qv {

/// What firing a pad does.
enum class ButtonKind { sound, placeholder, midi, video, light };

/// The media a kind plays from its file. Other kinds may hold a path (a MIDI or light pad with a file goes
/// down the sound road), but it is not their media: it is never collected, listed as missing or healed.
enum class CueMedia { none, audio, video };

/// When a fired cue tells a stack waiting for it that it finished.
enum class CueEnd {
    never,       // the stack would hang on it: it counts as finished once fired
    always,      // the end of its voice or clip
    withoutFile, // at once without a file; with one it takes the sound road, where no voice ends for it
};

/// How the board's tile marks the kind; the tile maps it to its card colour and icon.
enum class CueGlyph { none, placeholder, midi, video, light };

/// The cue editor's tab in front when the editor opens on a pad of the kind.
enum class CueEditorTab { eq, midi, video };

struct CueKindTraits {
    CueMedia media = CueMedia::none;
    CueEnd end = CueEnd::never;
    bool fillable = false; // without a file it is an empty cell a drop, a spill or a library track may fill
    bool onLan = false;    // the LAN's pad list shows it and counts it
    CueGlyph glyph = CueGlyph::none;
    CueEditorTab editorTab = CueEditorTab::eq;
};

constexpr CueKindTraits cueKind(ButtonKind kind) {
    using M = CueMedia;
    using E = CueEnd;
    using G = CueGlyph;
    using T = CueEditorTab;
    // clang-format off
    switch (kind) { //                    media     end             fillable onLan  glyph           editorTab
    case ButtonKind::sound:       return {M::audio, E::always,      true,    true,  G::none,        T::eq};
    case ButtonKind::placeholder: return {M::none,  E::never,       false,   false, G::placeholder, T::eq};
    case ButtonKind::midi:        return {M::none,  E::withoutFile, true,    true,  G::midi,        T::eq};
    case ButtonKind::video:       return {M::video, E::always,      true,    true,  G::video,       T::eq};
    case ButtonKind::light:       return {M::none,  E::withoutFile, true,    true,  G::light,       T::eq};
    }
    // clang-format on
    return {}; // no kind reads as another value: an unknown text decodes as sound
}

/// Sound and video pads: their files are collected, inventoried and checked for being missing.
constexpr bool carriesMedia(ButtonKind kind) { return cueKind(kind).media != CueMedia::none; }
/// Only these start voices on the audio engine, join a playlist and are healed from the stock pack.
constexpr bool playsAudio(ButtonKind kind) { return cueKind(kind).media == CueMedia::audio; }

/// Whether a fired pad of `kind` tells a waiting stack when it finished.
constexpr bool reportsEnd(ButtonKind kind, bool hasFile) {
    switch (cueKind(kind).end) {
    case CueEnd::never: return false;
    case CueEnd::always: return true;
    case CueEnd::withoutFile: return !hasFile;
    }
    return false;
}

} // namespace qv
