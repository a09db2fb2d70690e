#pragma once
// The one rule that matches a show's missing pads to the media library's tracks: by the whole file name,
// letter case ignored (full Unicode, not only ASCII). The library service relinks with it, and so does the
// store's library stand-in, so tests of the store run the product's rule. Pure: the disk is asked nothing
// but what `isThere` answers. Any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct LibraryTrack;
struct ShowSet;

/// The text two file names are matched by: Unicode case folding of their composed form, so that "ÉCLAIR.wav"
/// and "éclair.wav" match whichever of the two forms of "É" each was written in, and "ΣΟΦΟΣ.wav" matches
/// "σοφος.wav".
std::string relinkNameKey(std::string_view fileName);

/// Points every pad whose `filePath` is set and `isThere` says is not there (a regular file) at the library
/// track with the same whole file name ("Bighat.wav" is another sound than "hat.wav"); among tracks of one
/// name the last in `tracks` wins. Only `filePath` changes, and only the pages of pads relinked are written;
/// the number of pads changed.
int relinkByFileName(ShowSet& show, const std::vector<LibraryTrack>& tracks,
                     const std::function<bool(const std::string& path)>& isThere);

} // namespace qv
