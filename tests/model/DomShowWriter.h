/*
 * Turns a value into a Json tree by picking a Codec for its type at compile time. encode() is the
 * way in; a record with a field list goes through ObjectWriter, which calls the codec of each
 * field in turn, and containers do the same for their elements, so nesting is plain recursion. A
 * value that can't be written throws EncodeError with an empty path, and each enclosing level adds
 * its key or index as the error passes, so the caller learns where it sits.
 */
#pragma once
// The show records' former writer, kept as the reference the streaming writer is compared with: each
// record built into an nlohmann::json tree (whose objects keep their keys sorted) and then dumped. Test
// code only; the program has the one writer of model/json/JsonWriter.h. A record gives its fields from its
// field list (model/json/FieldList.h), so what this checks is the streaming writer's key order and bytes; a
// record written by hand would need its own codec here.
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

// Declared without a body, so a type that has no codec fails to compile. Enable is there for
// specialisations chosen by a condition, such as the integer one.
template <class T, class Enable = void> struct Codec;

template <> struct Codec<bool> {
    static Json encode(bool v) { return v; }
};
template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Json encode(T v) { return v; }
};
template <> struct Codec<double> {
    static Json encode(double v) {
        // JSON has no NaN or infinity, and the library would dump them as null without a word.
        if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
        return v;
    }
};
template <> struct Codec<float> {
    static Json encode(float v) {
        if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
        // Passing v straight on would widen it to double, and 0.1f would be dumped as
        // 0.10000000149011612.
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
        // The range is half open: 253402300800 is the first second of the year 10000 and is
        // refused.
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
    // The library's array type has no reserve of its own at the Json level, so the underlying
    // vector is reached for it.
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
            // Checked outside the try, so the error names the map and doesn't carry the unreadable
            // key in its path.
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
    // Starting from an empty object makes a record without any set field come out as {} and not as
    // null.
    ObjectWriter() : obj_(Json::object()) {}
    template <class T> void set(std::string_view key, const T& v) {
        try {
            obj_[std::string(key)] = Codec<T>::encode(v);
        } catch (const EncodeError& e) {
            throw e.under(key);
        }
    }
    // An absent value leaves its key out altogether; no null is written.
    template <class T> void setOptional(std::string_view key, const std::optional<T>& v) {
        if (v) set(key, *v);
    }
    // Moves the tree out, so the writer is finished after this call.
    Json take() { return std::move(obj_); }

private:
    Json obj_;
};

template <> struct Codec<qv::ButtonKind> {
    static Json encode(qv::ButtonKind v) { return std::string(toRaw(v)); }
};

template <json::FieldListed T> struct Codec<T> {
    static Json encode(const T& v) {
        ObjectWriter w;
        // Hands each listed field to set() or setOptional(). If one throws, the partly filled tree
        // is dropped with the writer.
        json::giveFields(w, v);
        return w.take();
    }
};

/// The tree of `v`, dates in the current form; throws EncodeError.
template <class T> Json encode(const T& v) { return Codec<T>::encode(v); }

} // namespace qv::test::dom
