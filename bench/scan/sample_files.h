#pragma once

#include <cstdint>
#include <filesystem>

namespace brindal::bench {

// A format-1 file of about `size` bytes: a tempo track with the usual meta events, then tracks
// of dense note data with a lyric now and then. Written in pieces, never held in memory whole.
void WriteDenseNoteFile(const std::filesystem::path& file, std::uint64_t size);

// A valid header followed by `size` random bytes, about one in eight of them 0xFF, so that the
// scan meets a marker, and often a decoder, every few bytes.
void WriteMarkerRichFile(const std::filesystem::path& file, std::uint64_t size);

}  // namespace brindal::bench
