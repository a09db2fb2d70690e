// The cue number after a given one.
#include "store/editing/CueNumberStandIn.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace qv::editing {

namespace {

// "2", "2.5", "2.25": no trailing zeros, at most three decimals.
std::string decimalText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    // The loop stops at the decimal point, so whole tens survive: 10 prints as "10.000", shrinks
    // to "10." and ends as "10", while 2.5 goes from "2.500" to "2.5".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

std::string nextCueNumber(const std::optional<std::string>& after, double increment,
                          const std::set<std::string>& taken) {
    // Zero, negative, infinite and NaN increments all count as 1.
    const double step = increment > 0 && std::isfinite(increment) ? increment : 1;
    std::string candidate;
    std::string base;
    static const std::regex trailingNumber(R"(^(.*?)(\d+(?:\.\d+)?)$)");
    std::smatch m;
    if (!after) {
        candidate = decimalText(step);
    } else if (std::regex_match(*after, m, trailingNumber)) {
        // The lazy prefix leaves the longest number to the second group: "A1.5" splits into "A"
        // and "1.5", and a step of 1 gives "A2.5".
        candidate = m[1].str() + decimalText(std::stod(m[2].str()) + step);
    } else if (after->size() == 1 && std::isalpha(static_cast<unsigned char>((*after)[0])) &&
               std::toupper(static_cast<unsigned char>((*after)[0])) != 'Z') {
        candidate = std::string(1, char((*after)[0] + 1));
    } else {
        candidate = *after + ".1";
    }
    // Sub-numbers hang on the given number, not on the taken candidate: after "2" with "3" taken
    // comes "2.1", then "2.2".
    base = after.value_or(candidate);
    for (int sub = 1; taken.count(candidate) && sub < 100000; ++sub)
        candidate = base + "." + std::to_string(sub);
    return candidate;
}

} // namespace qv::editing
