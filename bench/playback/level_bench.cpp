// Loudness of generated General MIDI pieces rendered offline at several synthesizer gains:
// peak and RMS in dBFS, to choose the gain the media service plays at. Prints figures only.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "playback/fluidsynth/output_limiter.h"
#include "tests/support/midi_bytes.h"

namespace {

using brindal::testing::Bytes;
using brindal::testing::Events;
using brindal::testing::Smf;

// Builds two pieces in memory, renders each at seven gains and boils every render down to four
// decibel figures, one table row per gain. The pieces are made once and the same bytes go into
// each Render call, so the gain is all that differs between rows. Render makes and deletes its own
// synthesizer, player and limiter, so no reverb tail or limiter state leaks from one run into the
// next. Inside it each block is measured raw, limited in place and measured again, and that order
// has to stay.
constexpr const char* kSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
// Ticks in a quarter note. Note lengths are multiples of it, so a chord of four beats lasts 4 *
// 480 = 1920 ticks.
constexpr int kQuarter = 480;

// Piano melody and chords, bass and a drum kit at ordinary velocities: a typical song file.
Bytes OrdinarySong() {
    Events melody, chords, bass, drums;
    melody.Program(0, 0, 0);
    chords.Program(0, 1, 0);
    bass.Program(0, 2, 33);
    const int roots[] = {48, 53, 55, 48};
    for (int bar = 0; bar < 8; ++bar) {
        const int root = roots[bar % 4];
        for (int beat = 0; beat < 4; ++beat) {
            // The offset stays within 0 to 6 semitones and shifts with the bar: bar 3, beat 2
            // gives (4 + 3) % 7 = 0, so the key is 48 + 24 = 72.
            const int key = root + 24 + (beat * 2 + bar) % 7;
            melody.NoteOn(0, 0, key, 92).NoteOff(kQuarter, 0, key);
            // Times are counted from the previous event of the same track. The first NoteOff
            // therefore carries the whole quarter and the second carries 0, which ends both drums
            // together. Channel 9, counted from 0, is the General MIDI percussion channel.
            drums.NoteOn(0, 9, beat % 2 == 0 ? 36 : 38, 100)
                .NoteOn(0, 9, 42, 80)
                .NoteOff(kQuarter, 9, beat % 2 == 0 ? 36 : 38)
                .NoteOff(0, 9, 42);
        }
        // A major triad an octave above the root: 48 gives 60, 64 and 67.
        chords.NoteOn(0, 1, root + 12, 70).NoteOn(0, 1, root + 16, 70).NoteOn(0, 1, root + 19, 70);
        chords.NoteOff(4 * kQuarter, 1, root + 12)
            .NoteOff(0, 1, root + 16)
            .NoteOff(0, 1, root + 19);
        // Two half-bar notes, 36 and then 43 for root 48, fill the same 1920 ticks as the other
        // tracks, which keeps the bars aligned.
        bass.NoteOn(0, 2, root - 12, 95).NoteOff(2 * kQuarter, 2, root - 12);
        bass.NoteOn(0, 2, root - 5, 95).NoteOff(2 * kQuarter, 2, root - 5);
    }
    return Smf(1, kQuarter, {melody.End(), chords.End(), bass.End(), drums.End()});
}

// Eight instruments in four-note chords at high velocity with drums: a loud orchestral tutti,
// about as dense as busy General MIDI files get.
Bytes DenseTutti() {
    const int programs[] = {0, 19, 48, 49, 52, 56, 61, 60};
    std::vector<Events> tracks;
    // Channels 0 to 7 stay clear of the percussion channel 9.
    for (int c = 0; c < 8; ++c) {
        Events t;
        t.Program(0, c, programs[c]);
        for (int bar = 0; bar < 5; ++bar) {
            // The root moves by 5 semitones every other bar and is spread over three octaves by
            // channel: channel 5 in bar 1 gives 36 + 5 + 24 = 65.
            const int root = 36 + (bar % 2) * 5 + (c % 3) * 12;
            for (int k : {0, 4, 7, 12}) {
                t.NoteOn(0, c, root + k, 112);
            }
            // The root's release carries the full bar; the other three notes follow at 0 ticks, so
            // the loop below leaves the root out.
            t.NoteOff(4 * kQuarter, c, root);
            for (int k : {4, 7, 12}) {
                t.NoteOff(0, c, root + k);
            }
        }
        tracks.push_back(t.End());
    }
    Events drums;
    // Twenty beats match the five bars of four beats in the chord tracks.
    for (int beat = 0; beat < 20; ++beat) {
        drums.NoteOn(0, 9, 36, 120).NoteOn(0, 9, 49, 110).NoteOn(0, 9, 38, 120);
        drums.NoteOff(kQuarter, 9, 36).NoteOff(0, 9, 49).NoteOff(0, 9, 38);
    }
    tracks.push_back(drums.End());
    return Smf(1, kQuarter, tracks);
}

struct Level {
    double peak_db;
    double rms_db;
    double limited_peak_db;  // after the service's output limiter
    // A positive number: a lowest limiter gain of 0.5 gives about 6.0 dB.
    double most_reduction_db;
};

Level Render(const Bytes& piece, double gain) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.gain", gain);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, kSoundfont, 1);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, piece.data(), piece.size());
    // The player advances as the synthesizer renders samples, so the piece runs as fast as the
    // loop below asks for blocks, not in real time.
    fluid_player_play(player);

    std::vector<float> left(512), right(512);
    brindal::playback::OutputLimiter limiter(44100.0);
    double peak = 0.0, sum = 0.0, limited_peak = 0.0;
    // Stays at 1 when the limiter never cuts, which comes out as a cut of zero.
    float least_gain = 1.0f;
    std::size_t count = 0;
    // Past the end of the music by a couple of seconds, for the release and reverb tails.
    for (int blocks = 0; fluid_player_get_status(player) == FLUID_PLAYER_PLAYING || blocks < 170;) {
        fluid_synth_write_float(synth, 512, left.data(), 0, 1, right.data(), 0, 1);
        for (std::size_t i = 0; i < 512; ++i) {
            for (float s : {left[i], right[i]}) {
                peak = std::max(peak, static_cast<double>(std::fabs(s)));
                if (blocks == 0) {  // the loudness of the music, not of the tail after it
                    sum += static_cast<double>(s) * s;
                    // Samples of both channels are counted, 1024 a block, so the RMS is taken over
                    // left and right together.
                    ++count;
                }
            }
        }
        float* out[2] = {left.data(), right.data()};
        // Overwrites left and right, so the unlimited peak and sum must be taken before this call.
        limiter.Process(512, 2, out);
        least_gain = std::min(least_gain, limiter.Gain());
        for (std::size_t i = 0; i < 512; ++i) {
            limited_peak = std::max({limited_peak, static_cast<double>(std::fabs(left[i])),
                                     static_cast<double>(std::fabs(right[i]))});
        }
        if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) {
            ++blocks;
        }
    }
    // Deleted in reverse order of creation, as the player uses the synthesizer and the synthesizer
    // uses the settings.
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    // sum / count is a mean square, so a factor of 10 replaces the root and the factor of 20: 0.01
    // gives -20 dB. A silent render gives minus infinity.
    return {20 * std::log10(peak), 10 * std::log10(sum / count), 20 * std::log10(limited_peak),
            -20 * std::log10(least_gain)};
}

}  // namespace

int main() {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    const Bytes ordinary = OrdinarySong();
    const Bytes dense = DenseTutti();
    std::printf("soundfont %s; dBFS; limited: peak after the output limiter and its deepest cut\n",
                kSoundfont);
    std::printf("%5s | %-34s | %-34s\n", "gain", "ordinary song: peak RMS limited cut",
                "dense tutti: peak RMS limited cut");
    for (double gain : {0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0}) {
        const Level a = Render(ordinary, gain);
        const Level b = Render(dense, gain);
        std::printf("%5.2f | %6.1f %6.1f %6.1f %5.1f dB       | %6.1f %6.1f %6.1f %5.1f dB\n", gain,
                    a.peak_db, a.rms_db, a.limited_peak_db, a.most_reduction_db, b.peak_db,
                    b.rms_db, b.limited_peak_db, b.most_reduction_db);
    }
    return 0;
}
