#include "engine/decode/CachedAudio.h"

namespace qv {

} // namespace qv
