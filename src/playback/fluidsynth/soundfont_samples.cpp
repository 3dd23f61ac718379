#include "playback/fluidsynth/soundfont_samples.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace brindal::playback {
namespace {

constexpr std::uint16_t kCompressed = 0x10;  // the sample type's bit for an Ogg Vorbis sample
constexpr std::size_t kHeaderBytes = 46;     // one sample header in the "shdr" chunk
// Where the last page of a stream starts, looked for back from the stream's end: a page holds
// at most 65,307 bytes.
constexpr std::uint32_t kLastPageWithin = 65536;

struct Chunk {
    std::uint64_t data = 0;  // where its data begins in the file
    std::uint32_t size = 0;
};

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool ReadAt(std::ifstream& in, std::uint64_t at, void* into, std::size_t bytes) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(static_cast<char*>(into), static_cast<std::streamsize>(bytes));
    return in.gcount() == static_cast<std::streamsize>(bytes);
}

// A chunk's id is four letters, digits or blanks.
bool LooksLikeId(const unsigned char* p) {
    return std::all_of(p, p + 4, [](unsigned char c) { return std::isalnum(c) != 0 || c == ' '; });
}

// Where the chunk after `chunk` begins: after the pad byte that RIFF asks for behind data of odd
// size, or right behind the data where a writer left the pad out.
std::uint64_t NextChunk(std::ifstream& in, const Chunk& chunk) {
    const std::uint64_t unpadded = chunk.data + chunk.size;
    unsigned char id[4];
    if ((chunk.size & 1) != 0 && !(ReadAt(in, unpadded + 1, id, 4) && LooksLikeId(id)) &&
        ReadAt(in, unpadded, id, 4) && LooksLikeId(id)) {
        return unpadded;
    }
    return unpadded + (chunk.size & 1);
}

// The chunks inside the LIST chunk at `list`, of the list type `type`, found by their ids.
std::optional<Chunk> FindInList(std::ifstream& in, const Chunk& list, const char* type,
                                const char* id) {
    unsigned char head[12];
    if (list.size < 4 || !ReadAt(in, list.data, head, 4) || std::memcmp(head, type, 4) != 0) {
        return std::nullopt;
    }
    std::uint64_t at = list.data + 4;
    const std::uint64_t end = list.data + list.size;
    while (at + 8 <= end && ReadAt(in, at, head, 8)) {
        const Chunk chunk{at + 8, Le32(head + 4)};
        if (std::memcmp(head, id, 4) == 0 && chunk.data + chunk.size <= end) {
            return chunk;
        }
        at = NextChunk(in, chunk);
    }
    return std::nullopt;
}

// The top-level LIST chunks of the RIFF file, by their list types.
std::optional<Chunk> FindList(std::ifstream& in, std::uint64_t file_end, const char* type) {
    unsigned char head[12];
    std::uint64_t at = 12;
    while (at + 12 <= file_end && ReadAt(in, at, head, 12)) {
        const Chunk chunk{at + 8, Le32(head + 4)};
        if (std::memcmp(head, "LIST", 4) == 0 && std::memcmp(head + 8, type, 4) == 0) {
            return chunk;
        }
        at = NextChunk(in, chunk);
    }
    return std::nullopt;
}

// The frames of the Ogg stream in [begin, end) of the file: the granule position of its last
// page.
std::uint64_t StreamFrames(std::ifstream& in, std::uint64_t begin, std::uint64_t end) {
    const std::uint64_t from = end - std::min<std::uint64_t>(end - begin, kLastPageWithin);
    std::vector<unsigned char> tail(end - from);
    if (tail.size() < 14 || !ReadAt(in, from, tail.data(), tail.size())) {
        return 0;
    }
    for (std::size_t at = tail.size() - 14 + 1; at-- > 0;) {
        if (std::memcmp(&tail[at], "OggS", 4) == 0) {
            const std::uint64_t granule =
                Le32(&tail[at + 6]) | (static_cast<std::uint64_t>(Le32(&tail[at + 10])) << 32);
            // A page that ends no packet has no position (all bits set).
            return granule == ~std::uint64_t{0} ? 0 : granule;
        }
    }
    return 0;
}

}  // namespace

std::uint64_t LoadedSampleBytes(const std::string& path) {
    // The library's names are UTF-8, also on Windows, where a narrow name would be read in the
    // ANSI code page.
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                     std::ios::binary);
    unsigned char riff[12];
    if (!in || !ReadAt(in, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "sfbk", 4) != 0) {
        return 0;
    }
    const std::uint64_t file_end = 8 + std::uint64_t{Le32(riff + 4)};
    const auto sdta = FindList(in, file_end, "sdta");
    const auto pdta = FindList(in, file_end, "pdta");
    if (!sdta || !pdta) {
        return 0;
    }
    const auto smpl = FindInList(in, *sdta, "sdta", "smpl");
    const auto shdr = FindInList(in, *pdta, "pdta", "shdr");
    if (!smpl || !shdr) {
        return 0;
    }
    std::uint64_t bytes = 0;
    bool compressed = false;
    std::array<unsigned char, kHeaderBytes> header{};
    for (std::uint64_t at = shdr->data; at + kHeaderBytes <= shdr->data + shdr->size;
         at += kHeaderBytes) {
        if (!ReadAt(in, at, header.data(), header.size())) {
            break;
        }
        const std::uint32_t start = Le32(&header[20]);
        const std::uint32_t end = Le32(&header[24]);
        if (end <= start) {
            continue;
        }
        // A compressed sample's bounds are bytes of its stream, another's are 16-bit frames.
        if ((Le16(&header[44]) & kCompressed) == 0) {
            bytes += 2 * std::uint64_t{end - start};
        } else if (end <= smpl->size) {
            compressed = true;
            bytes += 2 * StreamFrames(in, smpl->data + start, smpl->data + end);
        }
    }
    // Uncompressed samples are loaded as the file holds them: the whole sample chunk, and the
    // chunk of their lower bytes should there be one.
    if (!compressed) {
        const auto sm24 = FindInList(in, *sdta, "sdta", "sm24");
        bytes = smpl->size + (sm24 ? sm24->size : 0);
    }
    return bytes;
}

}  // namespace brindal::playback
