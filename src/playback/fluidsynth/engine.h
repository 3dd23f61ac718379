#pragma once

#include <fluidsynth.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playback/fluidsynth/audio_callback.h"
#include "playback/fluidsynth/fluidsynth_service.h"
#include "playback/fluidsynth/output_stream.h"

namespace brindal::playback {

class FluidSynthGraph;

// The synthesizer and its soundfont, made once and shared by the graphs one after the other.
class FluidSynthEngine {
  public:
    explicit FluidSynthEngine(FluidSynthSetup setup);
    ~FluidSynthEngine();
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    // Makes the synthesizer and loads the soundfont the first time; a soundfont that could not
    // be loaded is looked for again at the next start.
    fluid_synth_t* LoadedSynth();
    std::unique_ptr<OutputStream> OpenOutput(std::shared_ptr<Output> output, ReadyBy ready_by);
    double SampleRate() const;
    const std::function<void()>* FirstSound() const { return &setup_.first_sound; }

    // Leaves nothing of the last graph in the synthesizer: no voice, controller, program, pitch
    // or effect tail reaches the next graph's first sample. Only while no audio thread renders.
    void ClearSynth();

    // Only one graph plays at a time: the one that renders last takes the synthesizer over.
    void TakeOver(FluidSynthGraph* graph);
    void Leave(const FluidSynthGraph* graph);

  private:
    std::vector<std::string> SoundfontCandidates() const;
    // Renders one block into nothing; true when it was silent with no voice left.
    bool RenderIntoNothing();

    FluidSynthSetup setup_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    bool soundfont_loaded_ = false;
    std::string working_driver_;
    FluidSynthGraph* owner_ = nullptr;
};

}  // namespace brindal::playback
