#include "sample_files.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brindal::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kTrackSize = 1'000'000;

void Append(Bytes& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

void AppendBigEndian(Bytes& out, std::uint64_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void AppendText(Bytes& out, std::uint8_t type, const std::string& text) {
    Append(out, {0x00, 0xFF, type, static_cast<std::uint8_t>(text.size())});
    out.insert(out.end(), text.begin(), text.end());
}

Bytes Header(std::uint16_t format, std::uint16_t tracks) {
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    AppendBigEndian(out, format, 2);
    AppendBigEndian(out, tracks, 2);
    AppendBigEndian(out, 480, 2);
    return out;
}

void AppendTrack(Bytes& out, const Bytes& events) {
    Append(out, {'M', 'T', 'r', 'k'});
    AppendBigEndian(out, events.size() + 4, 4);
    out.insert(out.end(), events.begin(), events.end());
    Append(out, {0x00, 0xFF, 0x2F, 0x00});
}

Bytes TempoTrack() {
    Bytes events;
    AppendText(events, 0x03, "Benchmark Piece");
    AppendText(events, 0x02, "Generated for timing the scan");
    Append(events, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    Append(events, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    Append(events, {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00});
    Bytes out;
    AppendTrack(out, events);
    return out;
}

// Note-on/note-off pairs on one channel with short delta times, and a lyric every few
// thousand notes; about kTrackSize bytes in all.
Bytes NoteTrack(unsigned number) {
    Bytes events;
    const auto channel = static_cast<std::uint8_t>(number % 16);
    AppendText(events, 0x03, "Instrument " + std::to_string(number));
    for (unsigned note = 0; events.size() + 16 < kTrackSize; ++note) {
        const auto pitch = static_cast<std::uint8_t>(36 + (note * 7 + number) % 60);
        Append(events, {static_cast<std::uint8_t>(note % 4 * 0x10),
                        static_cast<std::uint8_t>(0x90 | channel), pitch, 0x64, 0x60,
                        static_cast<std::uint8_t>(0x80 | channel), pitch, 0x40});
        if (note % 4096 == 4095) {
            AppendText(events, 0x05, "la" + std::to_string(note % 7));
        }
    }
    Bytes out;
    AppendTrack(out, events);
    return out;
}

void WriteOut(std::ofstream& out, const Bytes& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::ofstream Create(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return out;
}

// Text events, written a mebibyte at a time until `size` bytes, each made by `text(i)`.
template <typename MakeText>
void WriteTexts(const std::filesystem::path& file, std::uint64_t size, MakeText text) {
    auto out = Create(file);
    WriteOut(out, Header(0, 1));
    Bytes piece;
    std::uint64_t written = 0;
    for (std::uint64_t i = 0; written < size; ++i) {
        const std::string next = text(i);
        Append(piece, {0xFF, 0x01, static_cast<std::uint8_t>(next.size())});
        piece.insert(piece.end(), next.begin(), next.end());
        if (piece.size() >= (1u << 20)) {
            WriteOut(out, piece);
            written += piece.size();
            piece.clear();
        }
    }
}

}  // namespace

void WriteSparseFile(const std::filesystem::path& file, std::uint64_t size) {
    {
        auto out = Create(file);
        Bytes start = Header(0, 1);
        Append(start, {0xFF, 0x03, 0x04, 'H', 'u', 'g', 'e'});
        WriteOut(out, start);
    }
    if (::truncate(file.c_str(), static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot extend " + file.string());
    }
}

void WriteDistinctTextFile(const std::filesystem::path& file, std::uint64_t size) {
    WriteTexts(file, size, [](std::uint64_t i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08llu",
                      static_cast<unsigned long long>(i % 100'000'000));
        return std::string(digits);
    });
}

void WriteRepeatedTextFile(const std::filesystem::path& file, std::uint64_t size) {
    WriteTexts(file, size, [](std::uint64_t) { return std::string("La la la"); });
}

void WriteDenseNoteFile(const std::filesystem::path& file, std::uint64_t size) {
    const auto note_tracks = static_cast<unsigned>(std::max<std::uint64_t>(1, size / kTrackSize));
    auto out = Create(file);
    WriteOut(out, Header(1, static_cast<std::uint16_t>(note_tracks + 1)));
    WriteOut(out, TempoTrack());
    for (unsigned track = 1; track <= note_tracks; ++track) {
        WriteOut(out, NoteTrack(track));
    }
}

void WriteMarkerRichFile(const std::filesystem::path& file, std::uint64_t size) {
    auto out = Create(file);
    WriteOut(out, Header(1, 16));
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    Bytes piece(1 << 20);
    for (std::uint64_t written = 0; written < size; written += piece.size()) {
        for (auto& byte : piece) {
            // xorshift64: fast and the same on every run.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = (state >> 61) == 0 ? 0xFF : static_cast<std::uint8_t>(state >> 24);
        }
        piece.resize(std::min<std::uint64_t>(piece.size(), size - written));
        WriteOut(out, piece);
    }
}

}  // namespace brindal::bench
