#pragma once
#include "store/edits/Edits.h"
