#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playback/media_service.h"

namespace brindal::playback {

// The media service on libfluidsynth with the system's General MIDI soundfont. Creating it is
// cheap: the synthesizer and its soundfont load at the first start of a playback.
std::unique_ptr<MediaService> MakeFluidSynthService();

// Where the service finds its soundfont and its sound output.
struct FluidSynthSetup {
    // The soundfont to load; empty: the system's default General MIDI soundfont.
    std::filesystem::path soundfont;
    // The library's output drivers to try, in order; empty: the desktop's sound server first,
    // then ALSA (on Windows WASAPI), then whatever else the installed library offers.
    std::vector<std::string> drivers;
    // Called on the audio thread when a playback renders its first audible block; lets a
    // benchmark see how long a start takes to reach sound.
    std::function<void()> first_sound;
};

class FluidSynthEngine;

class FluidSynthService : public MediaService {
  public:
    FluidSynthService();
    explicit FluidSynthService(FluidSynthSetup setup);
    ~FluidSynthService() override;

    std::unique_ptr<MediaGraph> CreateGraph() override;

  private:
    // Shared with every graph, so that a graph may outlive the service that made it.
    std::shared_ptr<FluidSynthEngine> engine_;
};

}  // namespace brindal::playback
