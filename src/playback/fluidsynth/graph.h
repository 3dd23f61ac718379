#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "playback/fluidsynth/audio_callback.h"
#include "playback/fluidsynth/engine.h"
#include "playback/fluidsynth/output_stream.h"
#include "playback/media_service.h"

namespace brindal::playback {

// One playback of one file on the engine's synthesizer, through a stream of its own.
class FluidSynthGraph final : public MediaGraph {
  public:
    explicit FluidSynthGraph(std::shared_ptr<FluidSynthEngine> engine);
    ~FluidSynthGraph() override;
    FluidSynthGraph(const FluidSynthGraph&) = delete;
    FluidSynthGraph& operator=(const FluidSynthGraph&) = delete;

    void RenderFile(const std::filesystem::path& file, ReadyBy ready_by) override;
    void Run() override;
    void Stop() override;
    double Duration() const override { return duration_; }
    double CurrentPosition() const override;

    // Silences the graph and gives the synthesizer back.
    void Release();

  private:
    void Prepare(const std::vector<std::uint8_t>& image, ReadyBy ready_by);

    std::shared_ptr<FluidSynthEngine> engine_;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    // The stream goes before the Output it plays, which its thread holds too.
    std::shared_ptr<Output> output_;
    std::unique_ptr<OutputStream> stream_;
    double duration_ = 0.0;
    double rate_ = 44100.0;
};

}  // namespace brindal::playback
