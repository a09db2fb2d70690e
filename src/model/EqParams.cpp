/*
 * Makes a bounded copy of the EQ settings; the switch is carried over unchanged.
 */
#include "model/EqParams.h"

namespace qv {

EqParams EqParams::clamped() const {
    EqParams c = *this;
    c.gainsDB.resize(bandCount, 0.0);
    for (double& g : c.gainsDB)
        g = gainDB.clamp(g, 0.0);
    return c;
}

} // namespace qv
