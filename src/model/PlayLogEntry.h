#pragma once
// The play log (what was fired during a show, newest first) and the team roster.
#include "model/json/FieldList.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

#include <string>

namespace qv {

/// One row of the play log.
struct PlayLogEntry {
    Uuid id = Uuid::random();
    Date timestamp;          // when the pad was fired
    std::string title;       // the pad's title, then " - " and its subtitle when it has one
    std::string pageName;    // the page on screen when the pad was fired
    std::string groupLetter; // the board selected then
    double duration = 0;     // seconds from mark-in to mark-out (or the end of the file)

    friend bool operator==(const PlayLogEntry&, const PlayLogEntry&) = default;
};

/// One player of the roster.
struct RosterPlayer {
    Uuid id = Uuid::random();
    std::string number; // held as text ("07", "12A")
    std::string name;
    std::string position;

    friend bool operator==(const RosterPlayer&, const RosterPlayer&) = default;
};

} // namespace qv

template <> struct qv::json::Fields<qv::PlayLogEntry> {
    using T = qv::PlayLogEntry;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("timestamp", &T::timestamp), req("title", &T::title),
                  req("pageName", &T::pageName), req("groupLetter", &T::groupLetter), req("duration", &T::duration));
};

extern template struct qv::json::FieldCodec<qv::PlayLogEntry>;

template <> struct qv::json::Fields<qv::RosterPlayer> {
    using T = qv::RosterPlayer;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("number", &T::number), req("name", &T::name), req("position", &T::position));
};

extern template struct qv::json::FieldCodec<qv::RosterPlayer>;
