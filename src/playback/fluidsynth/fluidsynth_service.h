#pragma once

#include <memory>

#include "playback/media_service.h"

namespace brindal::playback {

// The media service on libfluidsynth with the system's General MIDI soundfont. Creating it is
// cheap: the synthesizer and its soundfont load at the first start of a playback.
std::unique_ptr<MediaService> MakeFluidSynthService();

}  // namespace brindal::playback
