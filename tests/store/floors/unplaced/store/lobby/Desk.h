#pragma once
// A folder no floor holds: refused until it is given one.
#include "store/core/StoreGroup.h"
