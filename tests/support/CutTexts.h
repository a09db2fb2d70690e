#pragma once
// A text that may be cut to its room: shown whole, or ended with "…" with the whole text on hover.
#include <gtest/gtest.h>

#include "shell/theme/LineLimitedLabel.h"

namespace qv::test {

inline ::testing::AssertionResult shownWholeOrMarked(const LineLimitedLabel& label) {
    if (label.toolTip() != label.fullText()) return ::testing::AssertionFailure() << "the tooltip is not the whole text";
    const QString shown = QString(label.text()).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    if (shown == label.fullText().simplified() || shown.endsWith(QChar(0x2026))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cut without a mark: " << shown.toStdString();
}

} // namespace qv::test
