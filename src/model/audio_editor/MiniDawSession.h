#pragma once
// Everything of the Audio Editor that persists: a four-channel session with its clips, channel
// settings, canvas length and export range. Held by the show and by a project's editor sidecar.
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawProcessing.h"
#include "model/detail/Finite.h"
#include "model/json/FieldList.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct MiniDawTrack {
    Uuid id = Uuid::random();
    std::string name;
    std::vector<MiniDawClip> clips;
    double volume = 1;        // channel fader, linear 0…2
    double channelGainDB = 0; // trim, -60…+12 dB
    double pan = 0;           // -1 left … +1 right
    bool mute = false;
    bool solo = false;
    MiniDawEQ eq;
    MiniDawDynamics dynamics;
    MiniDawImaging imaging;

    /// A fresh channel named "Channel <index + 1>".
    static MiniDawTrack blank(int index);

    friend bool operator==(const MiniDawTrack&, const MiniDawTrack&) = default;
};

struct MiniDawSession {
    /// Canvas length when none is fixed, and the automatic Out mark of a new session.
    static constexpr double defaultCanvasSeconds = 20;
    static constexpr double maxCanvasSeconds = 86400;
    static constexpr int trackCount = 4;

    struct Range {
        double start = 0;
        double end = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    Uuid id = Uuid::random();
    std::string name;
    std::vector<MiniDawTrack> tracks;  // track i is channel i + 1
    std::optional<double> fixedLength; // seconds; absent = canvas of 20 s
    double exportIn = 0;
    double exportOut = defaultCanvasSeconds;
    bool exportOutUserSet = false; // false: the Out mark follows the content
    double sampleRate = 48000;
    Date createdAt = Date::now();
    Date modifiedAt = Date::now();
    /// The operator's last change, stamped by the store's editing operations; absent for a session nobody
    /// edited yet (a blank one, or one from a file written before the stamp was kept). modifiedAt cannot
    /// tell this: a new session carries its creation time there.
    std::optional<Date> editedAt;

    /// A new session with four blank channels.
    static MiniDawSession blank(std::string name);

    /// Brings any session into the editor's shape: exactly four tracks, normalised EQs, old default
    /// track names and canvas repaired, canvas grown to the content, export marks not negative.
    /// Every path that decodes, loads or commits a session runs it.
    void ensureFourTracks();
    /// Grows the canvas to the marks and content plus a minute (never shrinks it, at most a day)
    /// and moves an automatic Out mark later to the content's end.
    void expandCanvasIfNeeded();

    /// The clip with that id on channel `trackIndex`; none for an unknown channel or clip.
    MiniDawClip* findClip(int trackIndex, const Uuid& clipId);
    const MiniDawClip* findClip(int trackIndex, const Uuid& clipId) const;

    /// Earliest clip start / latest clip end over all tracks; 0 without clips.
    double contentStart() const;
    double contentEnd() const;
    /// The In mark as played and bounced: `exportIn`, at least 0.
    double effectiveExportIn() const;
    /// The Out mark as played and bounced: `exportOut` (at least 0) when the operator set it, else the
    /// latest of `exportOut`, the content's end plus 0.05 s and 1 s.
    double effectiveExportOut() const;
    /// End of the range that is exported and played to.
    double resolvedExportEnd() const;
    /// Length of that range, at least 0.05 s.
    double renderDuration() const;
    /// The range that bounces the whole project (0…20 s without clips).
    Range entireProjectBounceRange() const;
    /// The first of the marks, the canvas and the clips' times that is not a time the editor keeps
    /// (isMiniDawTime), said for the operator ("the Out mark (1e+300 s)"); nothing when all are.
    std::optional<std::string> timeOutOfRange() const;

    friend bool operator==(const MiniDawSession&, const MiniDawSession&) = default;
};

/// The output formats of a bounce, in the order offered; never stored in a document.
enum class MiniDawBounceFormat { wav, aiff, m4a };

/// "wav", "aiff" or "m4a".
std::string_view fileExtension(MiniDawBounceFormat format);

} // namespace qv

template <> struct qv::json::EnumStrings<qv::MiniDawBounceFormat> {
    static constexpr std::array<std::pair<qv::MiniDawBounceFormat, std::string_view>, 3> items{{
        {qv::MiniDawBounceFormat::wav, "WAV"},
        {qv::MiniDawBounceFormat::aiff, "AIFF"},
        {qv::MiniDawBounceFormat::m4a, "M4A (AAC)"},
    }};
};

namespace qv::json {
/// A level kept within lo…hi; not a number reads as ifNaN.
struct ClampedOr {
    double lo, hi, ifNaN;
    constexpr double read(double v, double) const { return qv::detail::clampOr(v, lo, hi, ifNaN); }
};
} // namespace qv::json

template <> struct qv::json::Fields<qv::MiniDawTrack> {
    using T = qv::MiniDawTrack;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("name", &T::name), req("clips", &T::clips),
                  req("volume", &T::volume, ClampedOr{0, 2, 0}),
                  orDefault("channelGainDB", &T::channelGainDB, ClampedOr{-60, 12, 0}), orDefault("pan", &T::pan),
                  req("mute", &T::mute), req("solo", &T::solo), req("eq", &T::eq), orDefault("dynamics", &T::dynamics),
                  orDefault("imaging", &T::imaging));
};

extern template struct qv::json::FieldCodec<qv::MiniDawTrack>;

namespace qv::json {
/// An editor time that may be absent (or null); one that is there must be a time the editor keeps.
struct OptionalMiniDawTime {
    std::optional<double> decode(const ObjectReader& r, std::string_view key, const std::optional<double>&) const;
};
// The export marks of either form: exportIn, exportOut and exportOutUserSet, or the exportStart and exportEnd
// of earlier documents.
struct ExportInMark {
    double decode(const ObjectReader& r, std::string_view key, double fallback) const;
};
struct ExportOutMark {
    double decode(const ObjectReader& r, std::string_view key, double fallback) const;
};
struct ExportOutUserSetFlag {
    bool decode(const ObjectReader& r, std::string_view key, bool fallback) const;
};
} // namespace qv::json

template <> struct qv::json::Fields<qv::MiniDawSession> {
    using T = qv::MiniDawSession;
    static constexpr auto list = fieldList(
        req("id", &T::id), req("name", &T::name), req("tracks", &T::tracks),
        opt("fixedLength", &T::fixedLength, OptionalMiniDawTime{}), orDefault("exportIn", &T::exportIn, ExportInMark{}),
        orDefault("exportOut", &T::exportOut, ExportOutMark{}),
        orDefault("exportOutUserSet", &T::exportOutUserSet, ExportOutUserSetFlag{}), req("sampleRate", &T::sampleRate),
        req("createdAt", &T::createdAt), req("modifiedAt", &T::modifiedAt), opt("editedAt", &T::editedAt));
};

extern template struct qv::json::FieldCodec<qv::MiniDawSession>;
