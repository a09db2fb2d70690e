#include "model/stage/DsmStageExtras.h"

#include "model/detail/Finite.h"
#include "model/json/JsonCodec.h"

#include <cmath>

namespace qv {

namespace {
// The 23 fields a look shares with the extras, in the look's field order. Each entry names one
// field of both records; exactly one of the text or number pairs is set.
struct SharedField {
    std::string_view key;
    std::optional<std::string> DsmStageLook::*lookText = nullptr;
    std::optional<std::string> DsmStageExtras::*extrasText = nullptr;
    std::optional<double> DsmStageLook::*lookNumber = nullptr;
    std::optional<double> DsmStageExtras::*extrasNumber = nullptr;
};

#define QV_TEXT(name)                                                                                                  \
    SharedField { #name, &DsmStageLook::name, &DsmStageExtras::name, nullptr, nullptr }
#define QV_NUMBER(name)                                                                                                \
    SharedField { #name, nullptr, nullptr, &DsmStageLook::name, &DsmStageExtras::name }
constexpr SharedField kLookFields[] = {
    QV_TEXT(messagePlace),      QV_TEXT(messageTypeface), QV_TEXT(messageWeight), QV_NUMBER(messageSize),
    QV_NUMBER(messageTracking), QV_TEXT(titleTypeface),   QV_TEXT(titleWeight),   QV_NUMBER(titleSize),
    QV_NUMBER(titleTracking),   QV_TEXT(clockTypeface),   QV_TEXT(clockWeight),   QV_NUMBER(clockTracking),
    QV_NUMBER(clockPoints),     QV_NUMBER(blockSpacing),  QV_TEXT(messageAlign),  QV_TEXT(titleAlign),
    QV_TEXT(clockAlign),        QV_NUMBER(messageX),      QV_NUMBER(titleX),      QV_NUMBER(clockX),
    QV_NUMBER(messageY),        QV_NUMBER(titleY),        QV_NUMBER(clockY),
};
#undef QV_TEXT
#undef QV_NUMBER

template <class Record, class TextPtr, class NumberPtr>
void readLookFields(const json::ObjectReader& r, Record& out, TextPtr SharedField::*text,
                    NumberPtr SharedField::*number) {
    for (const SharedField& f : kLookFields) {
        if (f.*text)
            out.*(f.*text) = r.optional<std::string>(f.key);
        else
            out.*(f.*number) = r.optional<double>(f.key);
    }
}

template <class Record, class TextPtr, class NumberPtr>
void writeLookFields(json::ObjectWriter& w, const Record& v, TextPtr SharedField::*text,
                     NumberPtr SharedField::*number) {
    for (const SharedField& f : kLookFields) {
        if (f.*text)
            w.setOptional(f.key, v.*(f.*text));
        else
            w.setOptional(f.key, v.*(f.*number));
    }
}
} // namespace

std::optional<double> finiteOrUnset(std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; }

void DsmStageExtras::applyLook(const DsmStageLook& look) {
    for (const SharedField& f : kLookFields) {
        if (f.lookText)
            this->*f.extrasText = look.*f.lookText;
        else
            this->*f.extrasNumber = finiteOrUnset(look.*f.lookNumber);
    }
}

DsmStageLook DsmStageExtras::look() const {
    DsmStageLook out;
    for (const SharedField& f : kLookFields) {
        if (f.lookText)
            out.*f.lookText = this->*f.extrasText;
        else
            out.*f.lookNumber = this->*f.extrasNumber;
    }
    return out;
}

void DsmStageExtras::clampWrapThresholds() {
    wrapYellowSec = detail::clampOr(wrapYellowSec, 0, 3600, 0);
    wrapRedSec = detail::clampOr(wrapRedSec, 0, 3600, 0);
}

} // namespace qv

namespace qv::json {

DsmStageLook Codec<DsmStageLook>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    DsmStageLook look;
    readLookFields(r, look, &SharedField::lookText, &SharedField::lookNumber);
    return look;
}

void Codec<DsmStageLook>::write(Writer& out, const DsmStageLook& v) {
    ObjectWriter w(out);
    writeLookFields(w, v, &SharedField::lookText, &SharedField::lookNumber);
    w.end();
}

DsmStageExtras Codec<DsmStageExtras>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    DsmStageExtras e;
    e.showTimeOfDay = r.value<bool>("showTimeOfDay", e.showTimeOfDay);
    e.showProgress = r.value<bool>("showProgress", e.showProgress);
    e.showNext = r.value<bool>("showNext", e.showNext);
    e.wrapYellowSec = r.value<double>("wrapYellowSec", e.wrapYellowSec);
    e.wrapRedSec = r.value<double>("wrapRedSec", e.wrapRedSec);
    e.wrapYellowOn = r.optional<bool>("wrapYellowOn");
    e.wrapRedOn = r.optional<bool>("wrapRedOn");
    e.clockScale = r.optional<DsmClockScale>("clockScale");
    e.showStageTitle = r.optional<bool>("showStageTitle");
    e.nextY = r.optional<double>("nextY");
    readLookFields(r, e, &SharedField::extrasText, &SharedField::extrasNumber);
    return e;
}

void Codec<DsmStageExtras>::write(Writer& out, const DsmStageExtras& v) {
    ObjectWriter w(out);
    w.set("showTimeOfDay", v.showTimeOfDay);
    w.set("showProgress", v.showProgress);
    w.set("showNext", v.showNext);
    w.set("wrapYellowSec", v.wrapYellowSec);
    w.set("wrapRedSec", v.wrapRedSec);
    w.setOptional("wrapYellowOn", v.wrapYellowOn);
    w.setOptional("wrapRedOn", v.wrapRedOn);
    w.setOptional("clockScale", v.clockScale);
    w.setOptional("showStageTitle", v.showStageTitle);
    w.setOptional("nextY", v.nextY);
    writeLookFields(w, v, &SharedField::extrasText, &SharedField::extrasNumber);
    w.end();
}

} // namespace qv::json
