#pragma once
// ListedButton: a sound pad as the show lists it, with the board and page it sits on.
#include <string>

#include "model/SoundButton.h"

namespace qv {

struct ListedButton {
    std::string group; // board letter
    std::string page;  // page name
    SoundButton button;
};

} // namespace qv
