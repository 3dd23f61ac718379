#include "playback/playable_midi.h"

#include <algorithm>
#include <optional>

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

// Reads inside one track chunk and never past its end.
class TrackReader {
  public:
    TrackReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end)
        : file_(file), pos_(begin), end_(end) {}

    bool AtEnd() const { return pos_ >= end_; }
    std::size_t Pos() const { return pos_; }

    std::optional<std::uint8_t> Byte() {
        if (AtEnd()) {
            return std::nullopt;
        }
        return file_[pos_++];
    }

    void Unread() { --pos_; }

    // A variable-length quantity of at most four bytes, as the file format allows.
    std::optional<std::uint32_t> Quantity() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = Byte();
            if (!b) {
                return std::nullopt;
            }
            value = (value << 7) | (*b & 0x7Fu);
            if ((*b & 0x80u) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }

    bool Skip(std::uint32_t count) {
        if (count > end_ - pos_) {
            return false;
        }
        pos_ += count;
        return true;
    }

    bool DataBytes(int count) {
        for (int i = 0; i < count; ++i) {
            const auto b = Byte();
            if (!b || *b >= 0x80) {
                return false;
            }
        }
        return true;
    }

  private:
    std::span<const std::uint8_t> file_;
    std::size_t pos_;
    std::size_t end_;
};

struct TempoChange {
    std::uint64_t tick;
    std::size_t order;  // keeps the file's order among changes on the same tick
    std::uint32_t tempo;
};

struct TrackRead {
    TrackSpan span;
    std::uint64_t end_tick = 0;
};

int ChannelDataBytes(int status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Walks one track's events; stops at End of Track or at the first event that cannot be read
// whole. Sysex and meta events cancel running status, as the file format says.
TrackRead ReadTrack(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end,
                    std::vector<TempoChange>& tempos) {
    TrackReader in(file, begin, end);
    TrackRead read{{begin, 0, false}, 0};
    std::uint64_t tick = 0;
    int running = 0;
    while (!in.AtEnd()) {
        const auto delta = in.Quantity();
        const auto first = delta ? in.Byte() : std::nullopt;
        if (!first) {
            break;
        }
        tick += *delta;
        int status = *first;
        if (status < 0x80) {
            if (running == 0) {
                break;
            }
            status = running;
            in.Unread();
        }
        bool whole = false;
        bool end_of_track = false;
        if (status < 0xF0) {
            running = status;
            whole = in.DataBytes(ChannelDataBytes(status));
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            const auto length = in.Quantity();
            whole = length && in.Skip(*length);
        } else if (status == 0xFF) {
            running = 0;
            const auto type = in.Byte();
            const auto length = type ? in.Quantity() : std::nullopt;
            const std::size_t data = in.Pos();
            whole = length && in.Skip(*length);
            if (whole && *type == 0x51 && *length >= 3) {
                const std::uint32_t tempo =
                    (std::uint32_t{file[data]} << 16) | Be16(file, data + 1);
                if (tempo > 0) {
                    tempos.push_back({tick, tempos.size(), tempo});
                }
            }
            end_of_track = whole && *type == 0x2F;
        }
        if (!whole) {
            break;
        }
        read.span.length = in.Pos() - begin;
        read.end_tick = tick;
        if (end_of_track) {
            read.span.ended = true;
            break;
        }
    }
    return read;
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
