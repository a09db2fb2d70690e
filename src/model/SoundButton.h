#pragma once
// A pad: one cell of a page's grid and one cue of the show. Cue-stack steps and MIDI learn refer
// to a pad by its id. A default-constructed pad is the blank pad every grid fill uses.
#include "model/CueEffects.h"
#include "model/CueKind.h"
#include "model/MidiBinding.h"
#include "model/json/FieldList.h"
#include "model/stage/DsmVideo.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

/// A pad's video settings; a pad without them plays once, opaque, without fade-in, with the show's
/// fit and end action.
struct VideoCueOptions {
    bool loop = false;
    std::optional<DsmVideoFit> fit;             // absent: the show's option
    std::optional<DsmVideoEndAction> endAction; // absent: the show's option
    double opacity = 1.0;                       // 0 transparent … 1 opaque
    double fadeInSec = 0;

    friend bool operator==(const VideoCueOptions&, const VideoCueOptions&) = default;
};

struct SoundButton {
    Uuid id = Uuid::random();
    std::string title;
    std::string subtitle;
    std::optional<std::string> filePath; // absolute, "~/…", or relative to the show document's folder
    double duration = 0;                 // seconds, length of the media file
    double markIn = 0;                   // seconds from the start of the file
    std::optional<double> markOut;       // absent: the end of the file
    std::optional<std::string> hotkey;   // the text the key types
    ButtonKind kind = ButtonKind::sound;
    CueEffects effects = CueEffects::flat();
    bool loop = false;
    std::optional<bool> stackSecondPress; // true: start again on top; false: stop; absent: the store's rule
    std::optional<std::uint32_t> colorOverride;
    std::optional<MidiBinding> midi = MidiBinding{};
    std::optional<std::string> videoSurface;
    std::optional<bool> videoFullscreen; // absent: full screen
    std::optional<VideoCueOptions> videoOptions;

    /// Where playback ends: the mark out, or the end of the file while it is unset.
    double outPoint() const { return markOut.value_or(duration); }

    friend bool operator==(const SoundButton&, const SoundButton&) = default;
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::ButtonKind> {
    static constexpr std::array<std::pair<qv::ButtonKind, std::string_view>, 5> items{{
        {qv::ButtonKind::sound, "sound"},
        {qv::ButtonKind::placeholder, "placeholder"},
        {qv::ButtonKind::midi, "midi"},
        {qv::ButtonKind::video, "video"},
        {qv::ButtonKind::light, "light"},
    }};
};

/// Any value that is not one of the five kind texts reads as `sound`; decoding a kind never fails.
template <> struct qv::json::Codec<qv::ButtonKind> {
    static qv::ButtonKind decode(JsonView j, const Path& p);
    static void write(Writer& out, qv::ButtonKind v);
};

template <> struct qv::json::Fields<qv::VideoCueOptions> {
    using T = qv::VideoCueOptions;
    static constexpr auto list = fieldList(req("loop", &T::loop), opt("fit", &T::fit), opt("endAction", &T::endAction),
                                           req("opacity", &T::opacity), req("fadeInSec", &T::fadeInSec));
};

extern template struct qv::json::FieldCodec<qv::VideoCueOptions>;

namespace qv::json {
/// The kind key must be there, but whatever it holds (even null) reads as a kind.
struct AnyKindText {
    qv::ButtonKind decode(const ObjectReader& r, std::string_view key, qv::ButtonKind) const;
};
} // namespace qv::json

template <> struct qv::json::Fields<qv::SoundButton> {
    using T = qv::SoundButton;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("title", &T::title), req("subtitle", &T::subtitle),
                  opt("filePath", &T::filePath, MediaPath{}), req("duration", &T::duration), req("markIn", &T::markIn),
                  opt("markOut", &T::markOut), opt("hotkey", &T::hotkey), req("kind", &T::kind, AnyKindText{}),
                  req("effects", &T::effects), req("loop", &T::loop), opt("stackSecondPress", &T::stackSecondPress),
                  opt("colorOverride", &T::colorOverride), opt("midi", &T::midi), opt("videoSurface", &T::videoSurface),
                  opt("videoFullscreen", &T::videoFullscreen), opt("videoOptions", &T::videoOptions));
};

extern template struct qv::json::FieldCodec<qv::SoundButton>;
