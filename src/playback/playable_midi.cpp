#include "playback/playable_midi.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace brindal::playback {
namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 beats
constexpr std::size_t kHeaderSize = 14;

std::uint32_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (Be16(b, at) << 16) | Be16(b, at + 2);
}

bool IsId(std::span<const std::uint8_t> b, std::size_t at, const char (&id)[5]) {
    return std::equal(id, id + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

struct TempoChange {
    std::uint64_t tick;
    std::size_t order;  // keeps the file's order among changes on the same tick
    std::uint32_t tempo;
};

struct TrackRead {
    TrackSpan span;
    std::uint64_t end_tick = 0;
};

// Takes a variable-length quantity of at most four bytes, as the file format allows, from `at`
// on and never past `end`; false when it is longer or runs past the end.
bool TakeQuantity(const std::uint8_t*& at, const std::uint8_t* end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4 && at != end; ++i) {
        const std::uint8_t b = *at++;
        value = (value << 7) | (b & 0x7Fu);
        if (b < 0x80) {
            return true;
        }
    }
    return false;
}

// Takes `length` bytes of data after `at`; false when the chunk ends first.
bool TakeData(const std::uint8_t*& at, const std::uint8_t* end, std::uint32_t length) {
    if (length > static_cast<std::size_t>(end - at)) {
        return false;
    }
    at += length;
    return true;
}

int ChannelDataBytes(int status) {
    return (status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure take one
}

// Events as most notes are stored, one to a lane of 32 bits: a one-byte delta time in the low
// byte, a status byte of a channel message with two data bytes, and the two data bytes. Four to
// a vector everywhere, eight where the processor has AVX2.
using FourEvents = std::uint32_t __attribute__((vector_size(16)));
using EightEvents = std::uint32_t __attribute__((vector_size(32)));

// The flags of a vector of events, all ones or all zeros in each lane: what comparing gives.
template <typename Events>
using FlagsOf = decltype(Events{} == Events{});

// Vectors go by reference: the width of one passed by value would depend on the instructions
// each function is built for.
template <typename Events>
[[gnu::always_inline]] inline void Load(const std::uint8_t* at, Events& events) {
    std::memcpy(&events, at, sizeof events);
}

// Clears the flags of the lanes that are no such event: all but a status of 0x8- to 0xB- or
// 0xE-, with the delta time and the data bytes below 0x80.
template <typename Events>
[[gnu::always_inline]] inline void KeepPlainLanes(const Events& events, FlagsOf<Events>& plain) {
    const Events kept = events & 0x8080F080u;  // the high bits and the status byte's nibble
    plain &= ((kept & 0xFFFFCFFFu) == 0x8000u) | (kept == 0xE000u);
}

template <typename Flags>
[[gnu::always_inline]] inline bool AllSet(const Flags& flags) {
    std::uint64_t words[sizeof flags / 8];
    std::memcpy(words, &flags, sizeof words);
    std::uint64_t all = ~std::uint64_t{0};
    for (const std::uint64_t word : words) {
        all &= word;
    }
    return all == ~std::uint64_t{0};
}

// Adds the delta times of the groups of events at `at` to `deltas` and takes them, if they are
// all plain.
template <std::size_t kGroups, typename Events>
[[gnu::always_inline]] inline bool TakePlainGroups(const std::uint8_t*& at, Events& deltas) {
    FlagsOf<Events> plain = ~FlagsOf<Events>{};
    for (std::size_t group = 0; group < kGroups; ++group) {
        Events events;
        Load(at + group * sizeof events, events);
        KeepPlainLanes(events, plain);
    }
    if (!AllSet(plain)) {
        return false;
    }
    for (std::size_t group = 0; group < kGroups; ++group) {
        Events events;
        Load(at + group * sizeof events, events);
        deltas += events & 0x7F;
    }
    at += kGroups * sizeof(Events);
    return true;
}

// Takes the plain events from `at` on, four vectors at a time while they last and then one,
// adding their delta times to `tick`; the status of the last one taken becomes the running
// status. The event-by-event loop takes the rest, and would read these the same way, only
// slower.
template <typename Events>
[[gnu::always_inline]] inline const std::uint8_t* TakePlainEventsIn(const std::uint8_t* at,
                                                                    const std::uint8_t* stop,
                                                                    std::uint64_t& tick,
                                                                    int& running) {
    constexpr std::ptrdiff_t kVector = sizeof(Events);
    // Each lane adds at most 4 * 127 a round: its sum is taken before it could overflow.
    constexpr std::size_t kRoundsPerSum = std::size_t{1} << 24;
    const std::uint8_t* const first = at;
    for (bool more = true; more;) {
        Events deltas{};
        std::size_t round = 0;
        while (round < kRoundsPerSum && stop - at >= 4 * kVector &&
               TakePlainGroups<4>(at, deltas)) {
            ++round;
        }
        more = round == kRoundsPerSum;
        while (!more && stop - at >= kVector && TakePlainGroups<1>(at, deltas)) {
        }
        for (std::size_t lane = 0; lane < sizeof(Events) / 4; ++lane) {
            tick += deltas[lane];
        }
    }
    if (at != first) {
        running = at[-3];
    }
    return at;
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] const std::uint8_t* TakePlainEventsAvx2(const std::uint8_t* at,
                                                                const std::uint8_t* stop,
                                                                std::uint64_t& tick, int& running) {
    return TakePlainEventsIn<EightEvents>(at, stop, tick, running);
}
#endif

const std::uint8_t* TakePlainEvents(const std::uint8_t* at, const std::uint8_t* stop,
                                    std::uint64_t& tick, int& running) {
    if constexpr (std::endian::native != std::endian::little) {
        return at;
    }
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        return TakePlainEventsAvx2(at, stop, tick, running);
    }
#endif
    return TakePlainEventsIn<FourEvents>(at, stop, tick, running);
}

// Walks one track's events; stops at End of Track or at the first event that cannot be read
// whole. Sysex and meta events cancel running status, as the file format says. Timing a file
// is mostly this loop over its notes, so it reads through pointers with one bound check for
// each field, and keeps only the end and tick of the last whole event.
TrackRead ReadTrack(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end,
                    std::vector<TempoChange>& tempos) {
    const std::uint8_t* const first = file.data() + begin;
    const std::uint8_t* const stop = file.data() + end;
    const std::uint8_t* whole = first;  // just past the last whole event
    std::uint64_t tick = 0;             // the tick of that event
    bool ended = false;
    int running = 0;
    while (!ended && whole < stop) {
        whole = TakePlainEvents(whole, stop, tick, running);
        const std::uint8_t* at = whole;
        std::uint32_t delta = 0;
        if (!TakeQuantity(at, stop, delta) || at == stop) {
            break;
        }
        int status = *at;
        if (status >= 0x80) {
            ++at;
        } else if (running != 0) {
            status = running;
        } else {
            break;
        }
        if (status < 0xF0) {
            running = status;
            const int count = ChannelDataBytes(status);
            if (stop - at < count || ((at[0] | at[count - 1]) & 0x80) != 0) {
                break;
            }
            at += count;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            std::uint32_t length = 0;
            if (!TakeQuantity(at, stop, length) || !TakeData(at, stop, length)) {
                break;
            }
        } else if (status == 0xFF && at != stop) {
            running = 0;
            const std::uint8_t type = *at++;
            std::uint32_t length = 0;
            if (!TakeQuantity(at, stop, length)) {
                break;
            }
            const std::uint8_t* const data = at;
            if (!TakeData(at, stop, length)) {
                break;
            }
            if (type == 0x51 && length >= 3) {
                const std::uint32_t tempo =
                    (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
                if (tempo > 0) {
                    tempos.push_back({tick + delta, tempos.size(), tempo});
                }
            }
            ended = type == 0x2F;
        } else {
            break;
        }
        whole = at;
        tick += delta;
    }
    return {{begin, static_cast<std::size_t>(whole - first), ended}, tick};
}

double SmpteSeconds(std::uint16_t division, std::uint64_t ticks) {
    const int frames = -static_cast<std::int8_t>(division >> 8);
    const double rate = frames == 29 ? 30000.0 / 1001.0 : frames;
    return static_cast<double>(ticks) / (rate * (division & 0xFF));
}

double TempoMapSeconds(std::uint16_t division, std::vector<TempoChange> tempos,
                       std::uint64_t end_tick) {
    std::sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    double micros = 0.0;
    std::uint64_t at = 0;
    std::uint32_t tempo = kDefaultTempo;
    for (const TempoChange& change : tempos) {
        if (change.tick >= end_tick) {
            break;
        }
        micros += static_cast<double>(change.tick - at) * tempo;
        at = change.tick;
        tempo = change.tempo;
    }
    micros += static_cast<double>(end_tick - at) * tempo;
    return micros / 1e6 / division;
}

bool ValidSmpte(std::uint16_t division) {
    const int frames = -static_cast<std::int8_t>(division >> 8);
    return (frames == 24 || frames == 25 || frames == 29 || frames == 30) && (division & 0xFF) > 0;
}

}  // namespace

MidiTiming ReadMidiTiming(std::span<const std::uint8_t> file) {
    MidiTiming timing;
    if (file.size() < kHeaderSize || !IsId(file, 0, "MThd") || Be32(file, 4) < 6) {
        return timing;
    }
    timing.format = static_cast<int>(Be16(file, 8));
    const std::uint32_t declared = Be16(file, 10);
    timing.division = static_cast<std::uint16_t>(Be16(file, 12));
    timing.smpte = (timing.division & 0x8000) != 0;
    if (timing.format > 2 || timing.division == 0 ||
        (timing.smpte && !ValidSmpte(timing.division))) {
        return timing;
    }
    timing.is_midi = true;

    // Room for the tracks declared, as far as the file could hold them (eight bytes a chunk),
    // found at once rather than grown track by track.
    timing.tracks.reserve(std::min<std::size_t>(declared, file.size() / 8));
    std::vector<TempoChange> tempos;
    std::uint64_t end_tick = 0;
    // 64-bit positions: a chunk length near 4 GB must not wrap around.
    std::uint64_t pos = 8 + std::uint64_t{Be32(file, 4)};
    while (timing.tracks.size() < declared && pos + 8 <= file.size()) {
        const std::uint64_t begin = pos + 8;
        const std::uint64_t length = Be32(file, static_cast<std::size_t>(pos) + 4);
        const std::uint64_t end = std::min<std::uint64_t>(begin + length, file.size());
        if (IsId(file, static_cast<std::size_t>(pos), "MTrk")) {
            const TrackRead read = ReadTrack(file, static_cast<std::size_t>(begin),
                                             static_cast<std::size_t>(end), tempos);
            timing.tracks.push_back(read.span);
            timing.damaged = timing.damaged || !read.span.ended;
            end_tick = std::max(end_tick, read.end_tick);
        }
        pos = begin + length;
    }
    timing.damaged = timing.damaged || timing.tracks.size() < declared;
    timing.seconds = timing.smpte ? SmpteSeconds(timing.division, end_tick)
                                  : TempoMapSeconds(timing.division, std::move(tempos), end_tick);
    return timing;
}

std::vector<std::uint8_t> PlayableImage(std::span<const std::uint8_t> file,
                                        const MidiTiming& timing) {
    constexpr std::uint8_t kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
    std::size_t size = kHeaderSize;
    for (const TrackSpan& track : timing.tracks) {
        size += 8 + track.length + (track.ended ? 0 : sizeof kEndOfTrack);
    }
    std::vector<std::uint8_t> image(size);
    std::size_t at = 0;
    const auto put = [&image, &at](std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        at += bytes.size();
    };
    const auto put16 = [&put](std::uint32_t v) {
        const std::uint8_t b[] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        put(b);
    };
    const auto put32 = [&put16](std::uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    const auto put_id = [&put](const char(&id)[5]) {
        put(std::span(reinterpret_cast<const std::uint8_t*>(id), 4));
    };

    put_id("MThd");
    put32(6);
    put16(static_cast<std::uint32_t>(timing.format));
    put16(static_cast<std::uint32_t>(timing.tracks.size()));
    put16(timing.division);
    for (const TrackSpan& track : timing.tracks) {
        put_id("MTrk");
        put32(static_cast<std::uint32_t>(track.length + (track.ended ? 0 : sizeof kEndOfTrack)));
        put(file.subspan(track.offset, track.length));
        if (!track.ended) {
            put(kEndOfTrack);
        }
    }
    return image;
}

}  // namespace brindal::playback
