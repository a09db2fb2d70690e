// Stored processing settings read and write byte for byte as they did before the dynamics, imaging and
// EQ records shared one definition: a pad's cue effects, an imaging preset, and an Audio Editor
// track's EQ, dynamics and imaging. Each case is a document as an older version or this one wrote it,
// and the exact text this program wrote back after reading it (taken from the program before the change).
#include "model/CueEffects.h"
#include "model/ImagingPreset.h"
#include "model/audio_editor/MiniDawProcessing.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv;
using namespace qv::json;

namespace {

// One stored document, the exact compact text expected after reading and writing it, and a label
// that identifies the case when it fails.
struct Golden {
    const char* what;
    const char* stored;
    const char* written;
};

// Decodes the text as T and encodes it compactly. A failure is returned as text instead of
// asserted, so the comparison in the caller fails and prints the reason beside the expected
// document.
template <class T> std::string rewritten(std::string_view stored) {
    const auto d = decodeText<T>(stored);
    if (!d) return "decode failed: " + d.error;
    const auto e = encodeCompact(*d.value);
    if (!e) return "encode failed: " + e.error;
    return *e.text;
}

/// Each stored document is written back as before, and what is written back reads and writes unchanged.
template <class T, std::size_t N> void expectWrittenAsBefore(const Golden (&cases)[N]) {
    for (const Golden& c : cases) {
        EXPECT_EQ(rewritten<T>(c.stored), c.written) << c.what;
        // Feeds the expected text back in. This catches a conversion applied twice: a linear 0.01
        // becomes -40 dB on the first pass, and that -40 must then be taken as decibels and left
        // alone.
        EXPECT_EQ(rewritten<T>(c.written), c.written) << c.what << " (written again)";
    }
}

// Positive levels are linear and become 20 x log10 of the value: gate 0.01 gives -40, compressor
// 0.1 gives -20, ceiling 0.9 gives about -0.915. Some fields are limited, such as channel gain 20
// to 12, knee 30 to 24, gate range -95 to -80 and limiter release 5000 to 1000; others pass
// through, such as ratio 0.5 and hold -5. EQ is padded with zero bands to 15, and numbers keep
// single precision, so -0.123456789 becomes -0.12345679. Sends and envelope are written when
// present, while other missing optionals get their defaults.
const Golden kCueEffects[] = {
    {"an older pad: linear thresholds and ceiling, values out of range, digits beyond single precision, two EQ bands",
     R"({"eq":[{"gainDB":3.3},{"gainDB":-0.123456789}],"reverb":0.25,"reverbOn":true,"tempo":1.05,"tempoOn":false,"pitchSemitones":-2.5,"pitchOn":true,"volume":1.3,"duck":0.35,"duckOn":true,"fadeIn":0.2,"fadeOut":1.75,"pan":-0.333,"channelMode":"monoSum","gainL":1.5,"gainR":0.1,"width":1.2,"delayMs":-12.34,"hpfHz":80.5,"lpfHz":9000,"gateOn":true,"gateThreshold":0.01,"gateAttackMs":0.01,"gateHoldMs":-5,"gateReleaseMs":0.5,"gateRangeDB":-95,"compOn":true,"compThreshold":0.1,"compRatio":0.5,"compAttackMs":0.05,"compReleaseMs":2,"compKneeDB":30,"compOutputGainDB":-30,"channelGainDB":20,"limiterOn":true,"limiterThreshold":-40,"limiterCeiling":0.9,"limiterReleaseMs":5000,"varispeedOn":true,"outputBus":"aux2"})",
     R"({"channelGainDB":12.0,"channelMode":"monoSum","compAttackMs":0.05,"compKneeDB":24.0,"compOn":true,"compOutputGainDB":-24.0,"compRatio":0.5,"compReleaseMs":2.0,"compThreshold":-20.0,"dcRemove":false,"delayMs":-12.34,"duck":0.35,"duckOn":true,"eq":[{"gainDB":3.3},{"gainDB":-0.12345679},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0}],"eqEnabled":false,"fadeIn":0.2,"fadeOut":1.75,"gainL":1.5,"gainR":0.1,"gateAttackMs":0.01,"gateHoldMs":-5.0,"gateOn":true,"gateRangeDB":-80.0,"gateReleaseMs":0.5,"gateThreshold":-40.0,"hpfHz":80.5,"invertPhaseL":false,"invertPhaseR":false,"limiterCeiling":-0.9151501,"limiterOn":true,"limiterReleaseMs":1000.0,"limiterThreshold":-30.0,"lpfHz":9000.0,"muteL":false,"muteR":false,"normalize":false,"outputBus":"aux2","pan":-0.333,"pitchOn":true,"pitchSemitones":-2.5,"reverb":0.25,"reverbHpfHz":0.0,"reverbLpfHz":0.0,"reverbOn":true,"reverbType":"hall","tempo":1.05,"tempoOn":false,"varispeedOn":true,"volume":1.3,"width":1.2})"},
    {"the twelve required keys only",
     R"({"eq":[],"reverb":0,"reverbOn":false,"tempo":1,"tempoOn":false,"pitchSemitones":0,"pitchOn":false,"volume":0.8,"duck":0.5,"duckOn":false,"fadeIn":0,"fadeOut":0})",
     R"({"channelGainDB":0.0,"channelMode":"stereo","compAttackMs":10.0,"compKneeDB":6.0,"compOn":false,"compOutputGainDB":0.0,"compRatio":3.0,"compReleaseMs":100.0,"compThreshold":-18.0,"dcRemove":false,"delayMs":0.0,"duck":0.5,"duckOn":false,"eq":[{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0}],"eqEnabled":false,"fadeIn":0.0,"fadeOut":0.0,"gainL":1.0,"gainR":1.0,"gateAttackMs":0.5,"gateHoldMs":50.0,"gateOn":false,"gateRangeDB":-80.0,"gateReleaseMs":100.0,"gateThreshold":-40.0,"hpfHz":0.0,"invertPhaseL":false,"invertPhaseR":false,"limiterCeiling":-0.3,"limiterOn":false,"limiterReleaseMs":50.0,"limiterThreshold":0.0,"lpfHz":0.0,"muteL":false,"muteR":false,"normalize":false,"outputBus":"auto","pan":0.0,"pitchOn":false,"pitchSemitones":0.0,"reverb":0.0,"reverbHpfHz":0.0,"reverbLpfHz":0.0,"reverbOn":false,"reverbType":"hall","tempo":1.0,"tempoOn":false,"varispeedOn":false,"volume":0.8,"width":1.0})"},
    {"a pad as this version writes it, with sends and an envelope",
     R"({"eq":[{"gainDB":0},{"gainDB":1.5},{"gainDB":-3},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":0},{"gainDB":12}],"reverb":0,"reverbOn":false,"tempo":1,"tempoOn":false,"pitchSemitones":0,"pitchOn":false,"volume":0.8,"duck":0.5,"duckOn":false,"fadeIn":0,"fadeOut":0,"eqEnabled":true,"gateThreshold":-33.3,"compRatio":4.5,"compOutputGainDB":2.25,"busSends":[{"bus":"aux1","gain":0.7}],"volumeEnvelope":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","time":0.5,"level":0.25}],"reverbHpfHz":120,"reverbLpfHz":8000,"reverbType":"plate","limiterCeiling":-1.5,"limiterThreshold":-3,"dcRemove":true,"invertPhaseR":true,"muteL":true,"normalize":true})",
     R"({"busSends":[{"bus":"aux1","gain":0.7}],"channelGainDB":0.0,"channelMode":"stereo","compAttackMs":10.0,"compKneeDB":6.0,"compOn":false,"compOutputGainDB":2.25,"compRatio":4.5,"compReleaseMs":100.0,"compThreshold":-18.0,"dcRemove":true,"delayMs":0.0,"duck":0.5,"duckOn":false,"eq":[{"gainDB":0.0},{"gainDB":1.5},{"gainDB":-3.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":0.0},{"gainDB":12.0}],"eqEnabled":true,"fadeIn":0.0,"fadeOut":0.0,"gainL":1.0,"gainR":1.0,"gateAttackMs":0.5,"gateHoldMs":50.0,"gateOn":false,"gateRangeDB":-80.0,"gateReleaseMs":100.0,"gateThreshold":-33.3,"hpfHz":0.0,"invertPhaseL":false,"invertPhaseR":true,"limiterCeiling":-1.5,"limiterOn":false,"limiterReleaseMs":50.0,"limiterThreshold":-3.0,"lpfHz":0.0,"muteL":true,"muteR":false,"normalize":true,"outputBus":"auto","pan":0.0,"pitchOn":false,"pitchSemitones":0.0,"reverb":0.0,"reverbHpfHz":120.0,"reverbLpfHz":8000.0,"reverbOn":false,"reverbType":"plate","tempo":1.0,"tempoOn":false,"varispeedOn":false,"volume":0.8,"volumeEnvelope":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","level":0.25,"time":0.5}],"width":1.0})"},
};

const Golden kImagingPresets[] = {
    {"empty: every default",
     R"({})",
     R"({"channelMode":"stereo","compKneeDB":6.0,"compOn":false,"compRatio":3.0,"compThreshold":-18.0,"dcRemove":false,"delayMs":0.0,"gainL":1.0,"gainR":1.0,"gateAttackMs":0.5,"gateHoldMs":50.0,"gateOn":false,"gateRangeDB":-80.0,"gateReleaseMs":100.0,"gateThreshold":-40.0,"hpfHz":0.0,"invertPhaseL":false,"invertPhaseR":false,"limiterCeiling":-0.3,"limiterOn":false,"limiterReleaseMs":50.0,"limiterThreshold":0.0,"lpfHz":0.0,"muteL":false,"muteR":false,"normalize":false,"outputBus":"auto","pan":0.0,"varispeedOn":false,"width":1.0})"},
    {"an older preset: linear levels, values out of range",
     R"({"pan":0.4,"channelMode":"swap","gainL":2.5,"width":-0.5,"delayMs":45,"hpfHz":-3,"gateThreshold":0.5,"gateRangeDB":-120,"compThreshold":1e-07,"compRatio":30,"compKneeDB":-2,"limiterThreshold":-45,"limiterCeiling":3,"limiterReleaseMs":0,"outputBus":"monitor","normalize":true,"varispeedOn":true})",
     R"({"channelMode":"swap","compKneeDB":-2.0,"compOn":false,"compRatio":30.0,"compThreshold":-60.0,"dcRemove":false,"delayMs":45.0,"gainL":2.5,"gainR":1.0,"gateAttackMs":0.5,"gateHoldMs":50.0,"gateOn":false,"gateRangeDB":-120.0,"gateReleaseMs":100.0,"gateThreshold":-6.0206003,"hpfHz":-3.0,"invertPhaseL":false,"invertPhaseR":false,"limiterCeiling":-0.3,"limiterOn":false,"limiterReleaseMs":0.0,"limiterThreshold":-45.0,"lpfHz":0.0,"muteL":false,"muteR":false,"normalize":true,"outputBus":"monitor","pan":0.4,"varispeedOn":true,"width":-0.5})"},
};

// The three old values spread over 15 bands: low fills bands 0 to 2, mid 5 to 8 and high 11 to 14,
// with the bands between them left at zero. Gains are limited to 12 dB either way, so high 20
// becomes 12 and -13 becomes -12. A short list is padded with zeros. Unlike a pad's bands, these
// keep double precision, as 0.1234567891234 shows, and the EQ is enabled by default.
const Golden kTrackEq[] = {
    {"the three-band EQ of earlier documents",
     R"({"lowDB":3,"midDB":-2,"highDB":20})",
     R"({"enabled":true,"gainsDB":[3.0,3.0,3.0,0.0,0.0,-2.0,-2.0,-2.0,-2.0,0.0,0.0,12.0,12.0,12.0,12.0]})"},
    {"bands out of range and too few",
     R"({"gainsDB":[1.5,-13,0.1234567891234],"enabled":false})",
     R"({"enabled":false,"gainsDB":[1.5,-12.0,0.1234567891234,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]})"},
    {"empty: every default",
     R"({})",
     R"({"enabled":true,"gainsDB":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]})"},
};

// Levels are held in single precision but written as doubles, so -33.3 comes out as
// -33.29999923706055; reading that again gives the same single value, which keeps the second pass
// stable. Times and ratios stay double, so 0.01 is unchanged. Converted levels have floors: gate
// 1e-07 would be -140 dB and stops at -120, ceiling 1e-08 stops at -6. A compressor threshold of 2
// falls back to -18. Makeup 30, release 5000 and knee 40 are not limited, and the default ratio is
// 4, not the 3 of pads and presets.
const Golden kTrackDynamics[] = {
    {"empty: every default, single-precision ceiling",
     R"({})",
     R"({"compAttackMs":10.0,"compKneeDB":6.0,"compOn":false,"compRatio":4.0,"compReleaseMs":100.0,"compThreshold":-18.0,"gateAttackMs":0.5,"gateHoldMs":50.0,"gateOn":false,"gateRangeDB":-80.0,"gateReleaseMs":100.0,"gateThreshold":-40.0,"limiterCeiling":-0.30000001192092896,"limiterOn":false,"limiterReleaseMs":50.0,"limiterThreshold":0.0,"makeupGainDB":0.0})"},
    {"decibels in single precision, linear levels, values taken as stored",
     R"({"gateThreshold":-33.3,"compThreshold":0.5,"limiterCeiling":0.99,"compRatio":4.25,"makeupGainDB":30,"limiterReleaseMs":5000,"gateOn":true,"gateAttackMs":0.01})",
     R"({"compAttackMs":10.0,"compKneeDB":6.0,"compOn":false,"compRatio":4.25,"compReleaseMs":100.0,"compThreshold":-6.020600318908691,"gateAttackMs":0.01,"gateHoldMs":50.0,"gateOn":true,"gateRangeDB":-80.0,"gateReleaseMs":100.0,"gateThreshold":-33.29999923706055,"limiterCeiling":-0.0872960314154625,"limiterOn":false,"limiterReleaseMs":5000.0,"limiterThreshold":0.0,"makeupGainDB":30.0})"},
    {"tiny and too large linear levels",
     R"({"gateThreshold":1e-07,"compThreshold":2,"limiterCeiling":1e-08,"gateRangeDB":-120,"compKneeDB":40})",
     R"({"compAttackMs":10.0,"compKneeDB":40.0,"compOn":false,"compRatio":4.0,"compReleaseMs":100.0,"compThreshold":-18.0,"gateAttackMs":0.5,"gateHoldMs":50.0,"gateOn":false,"gateRangeDB":-120.0,"gateReleaseMs":100.0,"gateThreshold":-120.0,"limiterCeiling":-6.0,"limiterOn":false,"limiterReleaseMs":50.0,"limiterThreshold":0.0,"makeupGainDB":0.0})"},
};

// The input names all twelve keys, so no default can hide a lost value. Width -1, delay 200 and a
// negative filter frequency must come back untouched, and gainR keeps its twelve digits, which
// single precision would cut short.
const Golden kTrackImaging[] = {
    {"values a processor limits are stored as they are",
     R"({"channelMode":"monoLeft","width":-1,"delayMs":200,"gainL":3,"gainR":0.333333333333,"muteL":false,"muteR":true,"invertPhaseL":true,"invertPhaseR":false,"dcRemove":true,"hpfHz":-5,"lpfHz":19999.5})",
     R"({"channelMode":"monoLeft","dcRemove":true,"delayMs":200.0,"gainL":3.0,"gainR":0.333333333333,"hpfHz":-5.0,"invertPhaseL":true,"invertPhaseR":false,"lpfHz":19999.5,"muteL":false,"muteR":true,"width":-1.0})"},
};

} // namespace

// The record type has to be named, because the table holds plain text and cannot tell which
// decoder it belongs to.
TEST(StoredProcessingJson, CueEffectsWriteBackAsBefore) { expectWrittenAsBefore<CueEffects>(kCueEffects); }

// Kept apart from the pad table because the same stored value can come back differently: a limiter
// threshold below -30 is limited on a pad and kept in a preset.
TEST(StoredProcessingJson, ImagingPresetsWriteBackAsBefore) { expectWrittenAsBefore<ImagingPreset>(kImagingPresets); }

// The comparisons do not stop the test, so a mismatch in the EQ table still lets the dynamics and
// imaging tables run and report.
TEST(StoredProcessingJson, EditorTrackRecordsWriteBackAsBefore) {
    expectWrittenAsBefore<MiniDawEQ>(kTrackEq);
    expectWrittenAsBefore<MiniDawDynamics>(kTrackDynamics);
    expectWrittenAsBefore<MiniDawImaging>(kTrackImaging);
}
