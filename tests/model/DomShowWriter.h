#pragma once
// The show records' former writer, kept as the reference the streaming writer is compared with: each
// record built into an nlohmann::json tree (whose objects keep their keys sorted) and then dumped. Test
// code only; the program has the one writer of model/json/JsonWriter.h. A record with a field list
// (model/json/FieldList.h) gives its fields from that list, so what this checks for it is the streaming
// writer's key order and bytes; a record written by hand gains a field here too, or the comparison says
// which output differs.
#include "model/AudioIoConfig.h"
#include "model/BoardTheme.h"
#include "model/CueEffects.h"
#include "model/EnvelopePoint.h"
#include "model/GameClockState.h"
#include "model/ImagingPreset.h"
#include "model/MidiBinding.h"
#include "model/PlayLogEntry.h"
#include "model/Quorvale.h"
#include "model/SavedViewLayout.h"
#include "model/ShowOptions.h"
#include "model/ShowSet.h"
#include "model/SoundButton.h"
#include "model/SoundGroup.h"
#include "model/ViewChrome.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawProcessing.h"
#include "model/audio_editor/MiniDawSession.h"
#include "model/json/FieldCodec.h"
#include "model/stage/DsmLayout.h"
#include "model/stage/DsmStageExtras.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::test::dom {

using json::currentDateStyle;
using json::DateStyle;
using json::EncodeError;
using json::isValidUtf8;
using json::Json;
using json::shortestFloat;
using json::StringEnum;
using json::toRaw;

template <class T, class Enable = void> struct Codec;

template <> struct Codec<bool> {
    static Json encode(bool v) { return v; }
};
template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Json encode(T v) { return v; }
};
template <> struct Codec<double> {
    static Json encode(double v) {
        if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
        return v;
    }
};
template <> struct Codec<float> {
    static Json encode(float v) {
        if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
        return shortestFloat(v);
    }
};
template <> struct Codec<std::string> {
    static Json encode(const std::string& v) {
        if (!isValidUtf8(v)) throw EncodeError("", "cannot write text that is not UTF-8");
        return v;
    }
};
template <> struct Codec<Uuid> {
    static Json encode(const Uuid& v) { return v.string(); }
};
template <> struct Codec<Date> {
    static Json encode(const Date& v) {
        if (!std::isfinite(v.secondsSince1970)) throw EncodeError("", "cannot write a non-finite date");
        if (!(v.secondsSince1970 >= -62167219200.0 && v.secondsSince1970 < 253402300800.0))
            throw EncodeError("", "cannot write a date outside the years 0000 to 9999");
        if (currentDateStyle() == DateStyle::referenceSeconds) return v.referenceSeconds();
        return v.iso8601();
    }
};
template <StringEnum E> struct Codec<E> {
    static Json encode(E v) { return std::string(toRaw(v)); }
};

template <class T, class Range> Json encodeElements(const Range& v) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            out.push_back(Codec<T>::encode(v[i]));
        } catch (const EncodeError& e) {
            throw e.underIndex(i);
        }
    }
    return out;
}
template <class T> struct Codec<std::vector<T>> {
    static Json encode(const std::vector<T>& v) { return encodeElements<T>(v); }
};
template <class T> struct Codec<CowVector<T>> {
    static Json encode(const CowVector<T>& v) { return encodeElements<T>(v); }
};
template <class T> struct Codec<std::map<std::string, T>> {
    static Json encode(const std::map<std::string, T>& v) {
        Json out = Json::object();
        for (const auto& [k, e] : v) {
            if (!isValidUtf8(k)) throw EncodeError("", "cannot write a key that is not UTF-8 text");
            try {
                out[k] = Codec<T>::encode(e);
            } catch (const EncodeError& err) {
                throw err.under(k);
            }
        }
        return out;
    }
};

class ObjectWriter {
public:
    ObjectWriter() : obj_(Json::object()) {}
    template <class T> void set(std::string_view key, const T& v) {
        try {
            obj_[std::string(key)] = Codec<T>::encode(v);
        } catch (const EncodeError& e) {
            throw e.under(key);
        }
    }
    template <class T> void setOptional(std::string_view key, const std::optional<T>& v) {
        if (v) set(key, *v);
    }
    Json take() { return std::move(obj_); }

private:
    Json obj_;
};

template <> struct Codec<qv::ButtonKind> {
    static Json encode(qv::ButtonKind v) { return std::string(toRaw(v)); }
};
template <> struct Codec<qv::AudioBusChannel> { static Json encode(const qv::AudioBusChannel& v); };
template <> struct Codec<qv::BusChannelMap> { static Json encode(const qv::BusChannelMap& v); };
template <> struct Codec<qv::AudioIoConfig> { static Json encode(const qv::AudioIoConfig& v); };
template <> struct Codec<qv::AudioPatchPreset> { static Json encode(const qv::AudioPatchPreset& v); };
template <> struct Codec<qv::BoardTheme> { static Json encode(const qv::BoardTheme& v); };
template <> struct Codec<qv::EQBand> { static Json encode(const qv::EQBand& v); };
template <> struct Codec<qv::BusSend> { static Json encode(const qv::BusSend& v); };
template <> struct Codec<qv::CueEffects> { static Json encode(const qv::CueEffects& v); };
template <> struct Codec<qv::DsmLayoutRecipe> { static Json encode(const qv::DsmLayoutRecipe& v); };
template <> struct Codec<qv::DsmSavedLayout> { static Json encode(const qv::DsmSavedLayout& v); };
template <> struct Codec<qv::DsmLookFavorite> { static Json encode(const qv::DsmLookFavorite& v); };
template <> struct Codec<qv::DsmStageLook> { static Json encode(const qv::DsmStageLook& v); };
template <> struct Codec<qv::DsmStageExtras> { static Json encode(const qv::DsmStageExtras& v); };
template <> struct Codec<qv::EnvelopePoint> { static Json encode(const qv::EnvelopePoint& v); };
template <> struct Codec<qv::PeriodPreset> { static Json encode(const qv::PeriodPreset& v); };
template <> struct Codec<qv::ImagingPreset> { static Json encode(const qv::ImagingPreset& v); };
template <> struct Codec<qv::MidiBinding> { static Json encode(const qv::MidiBinding& v); };
template <> struct Codec<qv::MidiCommandBinding> { static Json encode(const qv::MidiCommandBinding& v); };
template <> struct Codec<qv::MiniDawClip> { static Json encode(const qv::MiniDawClip& v); };
template <> struct Codec<qv::MiniDawEQ> { static Json encode(const qv::MiniDawEQ& v); };
template <> struct Codec<qv::MiniDawDynamics> { static Json encode(const qv::MiniDawDynamics& v); };
template <> struct Codec<qv::MiniDawImaging> { static Json encode(const qv::MiniDawImaging& v); };
template <> struct Codec<qv::MiniDawTrack> { static Json encode(const qv::MiniDawTrack& v); };
template <> struct Codec<qv::MiniDawSession> { static Json encode(const qv::MiniDawSession& v); };
template <> struct Codec<qv::PlayLogEntry> { static Json encode(const qv::PlayLogEntry& v); };
template <> struct Codec<qv::RosterPlayer> { static Json encode(const qv::RosterPlayer& v); };
template <> struct Codec<qv::StackStep> { static Json encode(const qv::StackStep& v); };
template <> struct Codec<qv::Quorvale> { static Json encode(const qv::Quorvale& v); };
template <> struct Codec<qv::WorkspaceChromeState> { static Json encode(const qv::WorkspaceChromeState& v); };
template <> struct Codec<qv::StackListColumns> { static Json encode(const qv::StackListColumns& v); };
template <> struct Codec<qv::ViewLayoutSnapshot> { static Json encode(const qv::ViewLayoutSnapshot& v); };
template <> struct Codec<qv::SavedViewLayout> { static Json encode(const qv::SavedViewLayout& v); };
template <> struct Codec<qv::ShowOptions> { static Json encode(const qv::ShowOptions& v); };
template <> struct Codec<qv::ShowSet> { static Json encode(const qv::ShowSet& s); };
template <> struct Codec<qv::VideoCueOptions> { static Json encode(const qv::VideoCueOptions& v); };
template <> struct Codec<qv::SoundButton> { static Json encode(const qv::SoundButton& v); };
template <> struct Codec<qv::SoundPage> { static Json encode(const qv::SoundPage& v); };
template <> struct Codec<qv::SoundGroup> { static Json encode(const qv::SoundGroup& v); };
template <> struct Codec<qv::ViewChrome> { static Json encode(const qv::ViewChrome& v); };

/// The tree of `v`, dates in the current form; throws EncodeError.
template <class T> Json encode(const T& v) { return Codec<T>::encode(v); }

namespace detail {} // namespace detail
using namespace detail;

// src/model/AudioBusChannel.cpp
inline Json Codec<AudioBusChannel>::encode(const AudioBusChannel& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/AudioIoConfig.cpp
inline Json Codec<BusChannelMap>::encode(const BusChannelMap& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<AudioIoConfig>::encode(const AudioIoConfig& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<AudioPatchPreset>::encode(const AudioPatchPreset& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/BoardTheme.cpp
inline Json Codec<BoardTheme>::encode(const BoardTheme& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/CueEffects.cpp
inline Json Codec<EQBand>::encode(const EQBand& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<BusSend>::encode(const BusSend& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<CueEffects>::encode(const CueEffects& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/stage/DsmLayout.cpp
inline Json Codec<DsmLayoutRecipe>::encode(const DsmLayoutRecipe& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<DsmSavedLayout>::encode(const DsmSavedLayout& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<DsmLookFavorite>::encode(const DsmLookFavorite& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/stage/DsmStageExtras.cpp
inline Json Codec<DsmStageLook>::encode(const DsmStageLook& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<DsmStageExtras>::encode(const DsmStageExtras& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/EnvelopePoint.cpp
inline Json Codec<EnvelopePoint>::encode(const EnvelopePoint& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/GameClockState.cpp
inline Json Codec<PeriodPreset>::encode(const PeriodPreset& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/ImagingPreset.cpp
inline Json Codec<ImagingPreset>::encode(const ImagingPreset& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/MidiBinding.cpp
inline Json Codec<MidiBinding>::encode(const MidiBinding& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<MidiCommandBinding>::encode(const MidiCommandBinding& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/audio_editor/MiniDawClip.cpp
inline Json Codec<MiniDawClip>::encode(const MiniDawClip& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/audio_editor/MiniDawProcessing.cpp
inline Json Codec<MiniDawEQ>::encode(const MiniDawEQ& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<MiniDawDynamics>::encode(const MiniDawDynamics& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<MiniDawImaging>::encode(const MiniDawImaging& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/audio_editor/MiniDawSession.cpp
inline Json Codec<MiniDawTrack>::encode(const MiniDawTrack& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<MiniDawSession>::encode(const MiniDawSession& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/PlayLogEntry.cpp
inline Json Codec<PlayLogEntry>::encode(const PlayLogEntry& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<RosterPlayer>::encode(const RosterPlayer& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/Quorvale.cpp
inline Json Codec<StackStep>::encode(const StackStep& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<Quorvale>::encode(const Quorvale& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/SavedViewLayout.cpp
inline Json Codec<WorkspaceChromeState>::encode(const WorkspaceChromeState& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<StackListColumns>::encode(const StackListColumns& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<ViewLayoutSnapshot>::encode(const ViewLayoutSnapshot& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<SavedViewLayout>::encode(const SavedViewLayout& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/ShowOptions.cpp
inline Json Codec<ShowOptions>::encode(const ShowOptions& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/ShowSet.cpp
inline Json Codec<ShowSet>::encode(const ShowSet& s) {
    ObjectWriter w;
    json::giveFields(w, s);
    return w.take();
}

// src/model/SoundButton.cpp
inline Json Codec<VideoCueOptions>::encode(const VideoCueOptions& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<SoundButton>::encode(const SoundButton& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/SoundGroup.cpp
inline Json Codec<SoundPage>::encode(const SoundPage& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

inline Json Codec<SoundGroup>::encode(const SoundGroup& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

// src/model/ViewChrome.cpp
inline Json Codec<ViewChrome>::encode(const ViewChrome& v) {
    ObjectWriter w;
    json::giveFields(w, v);
    return w.take();
}

} // namespace qv::test::dom
