/*
 * Hands one shared engine to every graph it creates, so the graphs take turns on a single
 * synthesizer.
 */
#include "playback/fluidsynth/fluidsynth_service.h"

#include <utility>

#include "playback/fluidsynth/engine.h"
#include "playback/fluidsynth/graph.h"

namespace brindal::playback {

FluidSynthService::FluidSynthService() : FluidSynthService(FluidSynthSetup{}) {}

// The engine only stores the setup here; a missing soundfont first shows in a graph's RenderFile.
FluidSynthService::FluidSynthService(FluidSynthSetup setup)
    : engine_(std::make_shared<FluidSynthEngine>(std::move(setup))) {}

FluidSynthService::~FluidSynthService() = default;

std::unique_ptr<MediaGraph> FluidSynthService::CreateGraph() {
    return std::make_unique<FluidSynthGraph>(engine_);
}

std::unique_ptr<MediaService> MakeFluidSynthService() {
    return std::make_unique<FluidSynthService>();
}

}  // namespace brindal::playback
