#pragma once

#include <cstdint>
#include <filesystem>

namespace brindal::bench {

// Writes a sample file of about the given size; each of the writers below is one.
using SampleWriter = void (*)(const std::filesystem::path& file, std::uint64_t size);

// A format-1 file of about `size` bytes: a tempo track with the usual meta events, then tracks
// of dense note data with a lyric now and then. Written in pieces, never held in memory whole.
void WriteDenseNoteFile(const std::filesystem::path& file, std::uint64_t size);

// A valid header followed by `size` random bytes, about one in eight of them 0xFF, so that the
// scan meets a marker, and often a decoder, every few bytes.
void WriteMarkerRichFile(const std::filesystem::path& file, std::uint64_t size);

// A valid header and a title, then a hole up to `size` bytes: costs no disk, reads as zeros.
void WriteSparseFile(const std::filesystem::path& file, std::uint64_t size);

// A valid header followed by text events of about `size` bytes in all, each a different
// 8-digit number, so that every one of them is listed.
void WriteDistinctTextFile(const std::filesystem::path& file, std::uint64_t size);

// A valid header followed by the same text event over and over, about `size` bytes in all.
void WriteRepeatedTextFile(const std::filesystem::path& file, std::uint64_t size);

}  // namespace brindal::bench
