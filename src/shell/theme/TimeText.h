#pragma once
// Time texts shared by the shell's and the board's readouts, formatted as the C library does.
#include <string>

namespace qv {

/// Cue times: "mm:ss" below an hour, "h:mm:ss" from an hour; rounded to whole seconds, halves away from
/// zero; "00:00" for a negative, infinite or undefined value.
std::string formatTime(double seconds);
/// Marks with hundredths: "%.2f" below a minute, else "m:ss.ss" (rounded, the minute carried); "0.00" for
/// a negative value or one that is not finite.
std::string formatTimeMS(double seconds);
/// Always "m:ss.ss" (the waveform studio's readouts): 5 s reads "0:05.00"; "0:00.00" for a negative value
/// or one that is not finite.
std::string formatTimeMinutes(double seconds);
/// Short marker texts: "%.1fs" below a minute (7.5 s reads "7.5s"), else "m:ss.s" (rounded, the minute
/// carried: 119.99 s reads "2:00.0"); "0.0s" for a negative value or one that is not finite.
std::string formatTimeCompact(double seconds);

} // namespace qv
