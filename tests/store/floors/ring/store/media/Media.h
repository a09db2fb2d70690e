#pragma once
#include "store/clocks/Clocks.h"
