#pragma once
// Beside, one way, and down: allowed.
#include "store/document/Announcer.h"
#include "store/shell/Panel.h"
