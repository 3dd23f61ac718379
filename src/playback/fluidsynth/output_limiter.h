#pragma once

#include <algorithm>
#include <cmath>

namespace brindal::playback {

// Keeps the synthesizer's output under full scale: the gain drops at once to what the loudest
// sample allows and recovers over about a tenth of a second. Ordinary pieces never reach the
// ceiling; only the densest moments are held down instead of clipping in the sound server.
class OutputLimiter {
  public:
    explicit OutputLimiter(double sample_rate)
        : recovery_(static_cast<float>(1.0 - std::exp(-1.0 / (0.1 * sample_rate)))) {}

    void Process(int len, int nout, float* out[]) {
        for (int i = 0; i < len; ++i) {
            float peak = 0.0f;
            for (int c = 0; c < nout; ++c) {
                peak = std::max(peak, std::fabs(out[c][i]));
            }
            gain_ += (1.0f - gain_) * recovery_;
            if (peak * gain_ > kCeiling) {
                gain_ = kCeiling / peak;
            }
            for (int c = 0; c < nout; ++c) {
                out[c][i] *= gain_;
            }
        }
    }

    float Gain() const { return gain_; }

  private:
    static constexpr float kCeiling = 0.97f;  // about -0.3 dBFS
    float recovery_;
    float gain_ = 1.0f;
};

}  // namespace brindal::playback
