#pragma once
#include "store/document/Announcer.h"
