#pragma once
// Three folders of one floor round a ring: refused.
#include "store/media/Media.h"
