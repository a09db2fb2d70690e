#pragma once
// The shell and the view, one floor, each including the other: refused.
#include "store/view/Look.h"
