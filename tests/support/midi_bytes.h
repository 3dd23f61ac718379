#pragma once

// Builds the bytes of Standard MIDI Files for tests: chunks and headers, meta events on their
// own (the scan reads them wherever they stand), and tracks of timed events.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace brindal::testing {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}

// The bytes of a text as they stand, without a length.
inline Bytes Raw(std::string_view text) {
    return {text.begin(), text.end()};
}

// A variable-length quantity: seven bits a byte, the most significant first.
inline Bytes Quantity(std::uint32_t value) {
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0) {
        groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    }
    return groups;
}

// `value` in `size` bytes, big-endian.
inline Bytes Be(std::uint32_t value, int size) {
    Bytes out;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return out;
}

inline Bytes Chunk(const char (&id)[5], const Bytes& body) {
    Bytes out(id, id + 4);
    Append(out, Be(static_cast<std::uint32_t>(body.size()), 4));
    Append(out, body);
    return out;
}

// The 14-byte header chunk; 480 ticks a quarter note unless told.
inline Bytes Header(int format, int tracks, std::uint16_t division = 480) {
    Bytes body = Be(static_cast<std::uint32_t>(format), 2);
    Append(body, Be(static_cast<std::uint32_t>(tracks), 2));
    Append(body, Be(division, 2));
    return Chunk("MThd", body);
}

// A text meta event of the given type, without its delta time: marker, type, the length as a
// variable-length quantity, text.
inline Bytes TextEvent(std::uint8_t type, std::string_view text) {
    return Bytes{0xFF, type} + Quantity(static_cast<std::uint32_t>(text.size())) + Raw(text);
}

// A tempo meta event, without its delta time.
inline Bytes Tempo(std::uint32_t micros_per_quarter) {
    return {0xFF,
            0x51,
            0x03,
            static_cast<std::uint8_t>(micros_per_quarter >> 16),
            static_cast<std::uint8_t>(micros_per_quarter >> 8),
            static_cast<std::uint8_t>(micros_per_quarter)};
}

// The events of one track, each written as its delta time and its bytes.
class Events {
  public:
    Events& Raw(std::uint32_t delta, std::initializer_list<std::uint8_t> event) {
        return Event(delta, Bytes(event));
    }
    Events& NoteOn(std::uint32_t delta, int channel, int key, int velocity = 100) {
        return Raw(delta, {Byte(0x90 | channel), Byte(key), Byte(velocity)});
    }
    Events& NoteOff(std::uint32_t delta, int channel, int key) {
        return Raw(delta, {Byte(0x80 | channel), Byte(key), 0x40});
    }
    Events& Program(std::uint32_t delta, int channel, int program) {
        return Raw(delta, {Byte(0xC0 | channel), Byte(program)});
    }
    Events& Tempo(std::uint32_t delta, std::uint32_t micros_per_quarter) {
        return Event(delta, testing::Tempo(micros_per_quarter));
    }
    Events& Text(std::uint32_t delta, std::uint8_t type, std::string_view text) {
        return Event(delta, TextEvent(type, text));
    }
    Events& End(std::uint32_t delta = 0) { return Raw(delta, {0xFF, 0x2F, 0x00}); }
    const Bytes& bytes() const { return bytes_; }

  private:
    Events& Event(std::uint32_t delta, const Bytes& event) {
        Append(bytes_, Quantity(delta));
        Append(bytes_, event);
        return *this;
    }
    static std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }
    Bytes bytes_;
};

// A whole Standard MIDI File with one track chunk per entry.
inline Bytes Smf(int format, std::uint16_t division, const std::vector<Events>& tracks) {
    Bytes out = Header(format, static_cast<int>(tracks.size()), division);
    for (const Events& track : tracks) {
        Append(out, Chunk("MTrk", track.bytes()));
    }
    return out;
}

}  // namespace brindal::testing
