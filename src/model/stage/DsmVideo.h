#pragma once
// How video fills the stage window and what shows when it ends; used by the show options and
// by a pad's video options.
#include "model/json/JsonFwd.h"

namespace qv {

enum class DsmVideoFit { aspect, fill, stretch };
enum class DsmVideoEndAction { black, holdLast, confidence };

} // namespace qv

template <>
struct qv::json::EnumStrings<qv::DsmVideoFit> {
    static constexpr std::array<std::pair<qv::DsmVideoFit, std::string_view>, 3> items{
        {{qv::DsmVideoFit::aspect, "aspect"}, {qv::DsmVideoFit::fill, "fill"}, {qv::DsmVideoFit::stretch, "stretch"}}};
};

template <>
struct qv::json::EnumStrings<qv::DsmVideoEndAction> {
    static constexpr std::array<std::pair<qv::DsmVideoEndAction, std::string_view>, 3> items{
        {{qv::DsmVideoEndAction::black, "black"},
         {qv::DsmVideoEndAction::holdLast, "holdLast"},
         {qv::DsmVideoEndAction::confidence, "confidence"}}};
};
