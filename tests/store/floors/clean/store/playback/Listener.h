#pragma once
// Down to the document: allowed.
#include "store/document/Announcer.h"
