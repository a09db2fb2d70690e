#include "model/PlayLogEntry.h"

#include "model/json/JsonCodec.h"

namespace qv::json {

PlayLogEntry Codec<PlayLogEntry>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    PlayLogEntry e;
    e.id = r.required<Uuid>("id");
    e.timestamp = r.required<Date>("timestamp");
    e.title = r.required<std::string>("title");
    e.pageName = r.required<std::string>("pageName");
    e.groupLetter = r.required<std::string>("groupLetter");
    e.duration = r.required<double>("duration");
    return e;
}

void Codec<PlayLogEntry>::write(Writer& out, const PlayLogEntry& v) {
    ObjectWriter w(out);
    w.set("duration", v.duration);
    w.set("groupLetter", v.groupLetter);
    w.set("id", v.id);
    w.set("pageName", v.pageName);
    w.set("timestamp", v.timestamp);
    w.set("title", v.title);
    w.end();
}

RosterPlayer Codec<RosterPlayer>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    RosterPlayer player;
    player.id = r.required<Uuid>("id");
    player.number = r.required<std::string>("number");
    player.name = r.required<std::string>("name");
    player.position = r.required<std::string>("position");
    return player;
}

void Codec<RosterPlayer>::write(Writer& out, const RosterPlayer& v) {
    ObjectWriter w(out);
    w.set("id", v.id);
    w.set("name", v.name);
    w.set("number", v.number);
    w.set("position", v.position);
    w.end();
}

} // namespace qv::json
