/*
 * Generates sample MIDI files of a requested size, with the same bytes on every run. Each writer
 * opens its file through Create, which throws when that fails, and puts a header first. Bulk data
 * then goes out in pieces of about a megabyte, so memory use does not grow with the file. The two
 * text writers differ only in the callback they hand to a shared loop, while the sparse file gets
 * its length from the file system.
 */
#include "sample_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/midi_bytes.h"

namespace brindal::bench {
namespace {

using testing::Append;
using testing::Bytes;
using testing::Chunk;
using testing::Events;
using testing::Header;
using testing::TextEvent;

constexpr std::uint64_t kTrackSize = 1'000'000;

Bytes Track(Events& events) {
    return Chunk("MTrk", events.End().bytes());
}

Bytes TempoTrack() {
    Events events;
    events.Text(0, 0x03, "Benchmark Piece")
        .Text(0, 0x02, "Generated for timing the scan")
        .Tempo(0, 500000)
        .Raw(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08})
        .Raw(0, {0xFF, 0x59, 0x02, 0x00, 0x00});
    return Track(events);
}

// Note-on/note-off pairs on one channel with short delta times, and a lyric every few
// thousand notes; about kTrackSize bytes in all.
Bytes NoteTrack(unsigned number) {
    Events events;
    const int channel = static_cast<int>(number % 16);
    events.Text(0, 0x03, "Instrument " + std::to_string(number));
    for (unsigned note = 0; events.bytes().size() + 16 < kTrackSize; ++note) {
        // Pitches stay within 36 to 95; since 7 and 60 share no factor, all 60 occur before one
        // repeats. Track 1 starts 37, 44, 51.
        const int pitch = static_cast<int>(36 + (note * 7 + number) % 60);
        events.NoteOn(note % 4 * 0x10, channel, pitch, 0x64).NoteOff(0x60, channel, pitch);
        if (note % 4096 == 4095) {
            events.Text(0, 0x05, "la" + std::to_string(note % 7));
        }
    }
    return Track(events);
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
    // `written` grows only when a piece is flushed, so no texts are left over at the end, and the
    // total can pass `size` by up to about one piece.
    for (std::uint64_t i = 0; written < size; ++i) {
        const std::string next = text(i);
        Append(piece, TextEvent(0x01, next));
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
        // This scope closes the stream, so the header and title are flushed before truncate sets
        // the length.
        auto out = Create(file);
        Bytes start = Header(0, 1);
        Append(start, TextEvent(0x03, "Huge"));
        WriteOut(out, start);
    }
    if (::truncate(file.c_str(), static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot extend " + file.string());
    }
}

void WriteDistinctTextFile(const std::filesystem::path& file, std::uint64_t size) {
    WriteTexts(file, size, [](std::uint64_t i) {
        char digits[16];
        // The remainder keeps every text at eight digits, which fit the buffer with their
        // terminator: 42 gives 00000042.
        std::snprintf(digits, sizeof digits, "%08llu",
                      static_cast<unsigned long long>(i % 100'000'000));
        return std::string(digits);
    });
}

void WriteRepeatedTextFile(const std::filesystem::path& file, std::uint64_t size) {
    WriteTexts(file, size, [](std::uint64_t) { return std::string("La la la"); });
}

void WriteDenseNoteFile(const std::filesystem::path& file, std::uint64_t size) {
    // At least one note track, even below kTrackSize; 10'000'000 gives ten, and the header counts
    // eleven with the tempo track.
    const auto note_tracks = static_cast<unsigned>(std::max<std::uint64_t>(1, size / kTrackSize));
    auto out = Create(file);
    WriteOut(out, Header(1, static_cast<int>(note_tracks + 1)));
    WriteOut(out, TempoTrack());
    for (unsigned track = 1; track <= note_tracks; ++track) {
        WriteOut(out, NoteTrack(track));
    }
}

void WriteMarkerRichFile(const std::filesystem::path& file, std::uint64_t size) {
    auto out = Create(file);
    WriteOut(out, Header(1, 16));
    // The seed must not be zero, because xorshift would then yield zero forever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    Bytes piece(1 << 20);
    for (std::uint64_t written = 0; written < size; written += piece.size()) {
        for (auto& byte : piece) {
            // xorshift64: fast and the same on every run.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The top three bits pick the marker, one time in eight; otherwise bits 24 to 31
            // become the byte, which may also be 0xFF.
            byte = (state >> 61) == 0 ? 0xFF : static_cast<std::uint8_t>(state >> 24);
        }
        // Only the last piece is cut, so `written` lands exactly on `size`: 1'500'000 is written
        // as 1'048'576 and 451'424.
        piece.resize(std::min<std::uint64_t>(piece.size(), size - written));
        WriteOut(out, piece);
    }
}

}  // namespace brindal::bench
