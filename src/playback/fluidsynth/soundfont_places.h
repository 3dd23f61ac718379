#pragma once

#include <string>
#include <vector>

namespace brindal::playback {

// The soundfonts to try, in order, when none is named: on Windows those beside the program
// first, so that a portable folder plays wherever it is unpacked, then `library_default` (the
// library's own idea); elsewhere `library_default`, then where distributions put their default
// General MIDI soundfont. The names are UTF-8, as the library takes them.
std::vector<std::string> SoundfontPlaces(const std::string& library_default);

}  // namespace brindal::playback
