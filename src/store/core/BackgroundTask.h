#pragma once
// BackgroundTask lives in platform/core now; this name stays for the branches that still include it here.
#include "platform/core/BackgroundTask.h"
