#pragma once
// A document that calls up into playback: refused.
#include "store/playback/Listener.h"
