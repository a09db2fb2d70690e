#pragma once
// printf-style status lines of the Audio Editor ("Pasted “%s” @ %.2fs · channel %d").
#include <QString>

#include <string>

namespace qv::audioeditor {

template <class... Args> std::string printed(const char* format, Args... args) {
    return QString::asprintf(format, args...).toStdString();
}

} // namespace qv::audioeditor
