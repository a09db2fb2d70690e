#pragma once
#include "store/shell/Panel.h"
