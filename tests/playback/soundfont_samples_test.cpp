// What the samples of a soundfont take once loaded, read from the file without loading it: the
// room that the loading's threads are measured against.
#include "playback/fluidsynth/soundfont_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace brindal::playback {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Append(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A chunk; `pad` adds the byte that RIFF asks for behind data of odd size.
Bytes Chunk(const std::string& id, const Bytes& data, bool pad = true) {
    Bytes out;
    Append(out, id);
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (pad && data.size() % 2 != 0) {
        out.push_back(0);
    }
    return out;
}

Bytes List(const std::string& type, const std::vector<Bytes>& chunks, bool pad = true) {
    Bytes data;
    Append(data, type);
    for (const Bytes& chunk : chunks) {
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return Chunk("LIST", data, pad);
}

struct Sample {
    std::uint32_t start, end;
    bool compressed;
};

Bytes SampleHeaders(const std::vector<Sample>& samples) {
    Bytes out;
    for (const Sample& s : samples) {
        out.insert(out.end(), 20, 'n');
        Put32(out, s.start);
        Put32(out, s.end);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 44100);
        out.push_back(60);
        out.push_back(0);
        Put16(out, 0);
        Put16(out, s.compressed ? 0x11 : 1);
    }
    out.insert(out.end(), 46, 0);  // the terminal header that every file ends its list with
    return out;
}

// An Ogg page header that ends a stream at `granule` frames, with `body` bytes after it.
Bytes OggPage(std::uint64_t granule, std::size_t body) {
    Bytes out;
    Append(out, "OggS");
    out.push_back(0);
    out.push_back(4);  // last page of its stream
    Put32(out, static_cast<std::uint32_t>(granule));
    Put32(out, static_cast<std::uint32_t>(granule >> 32));
    out.insert(out.end(), 13 + body, 0x55);
    return out;
}

Bytes Soundfont(const Bytes& smpl, const std::vector<Sample>& samples, bool pad = true) {
    Bytes body;
    Append(body, "sfbk");
    for (const Bytes& list : {List("INFO", {Chunk("ifil", {3, 0, 1, 0})}),
                              List("sdta", {Chunk("smpl", smpl, pad)}, pad),
                              List("pdta", {Chunk("shdr", SampleHeaders(samples))})}) {
        body.insert(body.end(), list.begin(), list.end());
    }
    return Chunk("RIFF", body);
}

TEST(LoadedSampleBytes, ReadsEachKindOfSoundfont) {
    testing::TempFolder folder;
    // Two Vorbis streams of 1,000 and 70,000 frames, the second with a page of its own before
    // its last, and a 16-bit sample of 300 frames beside them.
    Bytes compressed = OggPage(1000, 200);
    const auto second_start = static_cast<std::uint32_t>(compressed.size());
    for (const Bytes& page : {OggPage(40000, 5000), OggPage(70000, 3000)}) {
        compressed.insert(compressed.end(), page.begin(), page.end());
    }
    const auto second_end = static_cast<std::uint32_t>(compressed.size());
    const std::vector<Sample> sf3 = {
        {0, second_start, true}, {second_start, second_end, true}, {0, 300, false}};

    struct Case {
        const char* what;
        Bytes file;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"SF2: the sample chunk as it stands", Soundfont(Bytes(5000, 1), {{0, 2000, false}}), 5000},
        {"SF3: the streams' frames, 16 bits each", Soundfont(compressed, sf3),
         2 * (1000 + 70000 + 300)},
        {"SF3 whose writer left out a pad byte", Soundfont(compressed, sf3, false),
         2 * (1000 + 70000 + 300)},
        {"not a soundfont", Bytes(100, 'x'), 0},
        {"cut in its sample chunk",
         [&] {
             Bytes cut = Soundfont(compressed, sf3);
             cut.resize(200);
             return cut;
         }(),
         0},
    };
    ASSERT_NE(compressed.size() % 2, 0u) << "the pad case needs a sample chunk of odd size";
    for (const Case& c : cases) {
        EXPECT_EQ(LoadedSampleBytes(folder.Write("font.sf", c.file).string()), c.bytes) << c.what;
    }
    EXPECT_EQ(LoadedSampleBytes((folder.Path() / "missing.sf3").string()), 0u);
}

}  // namespace
}  // namespace brindal::playback
