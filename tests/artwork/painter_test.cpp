/*
 * Checks the picture data and the code that paints it, without a window system. The rows of
 * hexadecimal digits are first checked for shape and against fixed fingerprints, then painted onto
 * a surface that records its pixels and the order of its calls. The result is compared with
 * colours from a test helper rather than from the program's own palette. The icon tests also
 * follow the row counter that IconPainter keeps from one call to the next.
 */
#include "artwork/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "artwork/faces.h"
#include "artwork/icon_rows.h"
#include "artwork/palette.h"
#include "tests/support/expected_colours.h"

namespace brindal::artwork {
namespace {

using testing::ExpectedColour;

// Not one of the sixteen picture colours, so a pixel left unpainted cannot pass for a painted one,
// black included.
constexpr Rgb kBack{1, 2, 3};

// Keeps its pixels and the order of the calls it got, and fails the test on any write outside.
class RecordingSurface final : public PixelSurface {
  public:
    RecordingSurface(int width, int height)
        : width_(width), height_(height), pixels_(width * height, kBack) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // A write outside is reported and then dropped, so the index below stays within the vector and
    // the test can run on to show further failures.
    void SetPixel(int x, int y, Rgb colour) override {
        if (x < 0 || x >= width_ || y < 0 || y >= height_) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the surface";
            return;
        }
        // Pixels lie row after row: on a surface 6 wide, (2, 1) is at 1 * 6 + 2 = 8.
        pixels_[y * width_ + x] = colour;
        calls.push_back(y);
    }

    void Clear() override {
        pixels_.assign(pixels_.size(), kBack);
        calls.push_back(kClearCall);
    }

    Rgb At(int x, int y) const { return pixels_[y * width_ + x]; }
    const std::vector<Rgb>& Pixels() const { return pixels_; }

    // Lower than every row number, so a clear followed by rows from the top down is a sorted list
    // of calls.
    static constexpr int kClearCall = -1;
    std::vector<int> calls;  // the row of each SetPixel, or kClearCall

  private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

// Both sizes are checked before any digit is read, so the row text is not indexed past its end. A
// failed ASSERT leaves only this function; the calling test goes on.
template <typename Rows>
void ExpectPicture(const RecordingSurface& surface, const Rows& rows) {
    ASSERT_EQ(surface.Height(), static_cast<int>(rows.size()));
    for (int y = 0; y < surface.Height(); ++y) {
        ASSERT_EQ(surface.Width(), static_cast<int>(rows[y].size()));
        for (int x = 0; x < surface.Width(); ++x) {
            ASSERT_EQ(surface.At(x, y), ExpectedColour(rows[y][x]))
                << "pixel (" << x << ", " << y << ")";
        }
    }
}

// Lower-case letters are refused, as the palette paints them black. An empty row would pass, which
// is why the callers check the length as well.
bool OnlyHexDigits(std::string_view row) {
    return row.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

struct NamedFace {
    const char* name;
    const FaceRows* rows;
};

const NamedFace kFaces[] = {
    {"ResetIt", &kResetItFace}, {"FileGet", &kFileGetFace}, {"FileScan", &kFileScanFace},
    {"ExitUs", &kExitUsFace},   {"StopIt", &kStopItFace},
};

TEST(ArtworkData, EveryFaceIsTwentyRowsOfFiftyHexDigits) {
    for (const NamedFace& face : kFaces) {
        ASSERT_EQ(face.rows->size(), 20u) << face.name;
        for (std::size_t y = 0; y < face.rows->size(); ++y) {
            const PixelRow row = (*face.rows)[y];
            EXPECT_EQ(row.size(), 50u) << face.name << " row " << y;
            EXPECT_TRUE(OnlyHexDigits(row)) << face.name << " row " << y << ": " << row;
        }
    }
}

TEST(ArtworkData, IconIsThirtyTwoRowsOfThirtyTwoHexDigits) {
    ASSERT_EQ(kIconRows.size(), 32u);
    for (std::size_t y = 0; y < kIconRows.size(); ++y) {
        EXPECT_EQ(kIconRows[y].size(), 32u) << "row " << y;
        EXPECT_TRUE(OnlyHexDigits(kIconRows[y])) << "row " << y << ": " << kIconRows[y];
    }
}

// The pictures as designed; an accidental edit of a single digit changes the fingerprint.
std::uint64_t Fingerprint(const auto& rows) {
    // Each character is mixed in before the multiplication, which wraps at 64 bits, so the order
    // of the digits counts as well as their values. Row ends are not mixed in: a digit moved from
    // the end of one row to the start of the next gives the same result, and only the size tests
    // above notice it.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (PixelRow row : rows) {
        for (char c : row) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        }
    }
    return hash;
}

// An intended change to a picture needs its new fingerprint entered here.
TEST(ArtworkData, ThePicturesAreTheDesignedOnes) {
    EXPECT_EQ(Fingerprint(kResetItFace), 0x6fb1c37b372ceaa9u);
    EXPECT_EQ(Fingerprint(kFileGetFace), 0x4891a9ea92bf9130u);
    EXPECT_EQ(Fingerprint(kFileScanFace), 0xe62ee3f427f45d96u);
    EXPECT_EQ(Fingerprint(kExitUsFace), 0x72bd1d46e88dd1c8u);
    EXPECT_EQ(Fingerprint(kStopItFace), 0xff45b00afe3b9250u);
    EXPECT_EQ(Fingerprint(kIconRows), 0x339417ef5237bf36u);
}

TEST(Palette, EveryCharacterPaintsItsDigitsColourAndAnythingElseBlack) {
    // The counter is an int because a char cannot hold 256 and the loop would not end. Every
    // character value is covered, including those that are negative where char is signed.
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        EXPECT_EQ(Palette16[DigitValue(c)], ExpectedColour(c)) << "character code " << code;
    }
}

TEST(ButtonPicture, PaintsOneRowLeftToRightLeavingTheOthers) {
    RecordingSurface surface(6, 3);
    ButtonPicture(surface, 1, "0179EF");
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(surface.At(x, 0), kBack);
        EXPECT_EQ(surface.At(x, 2), kBack);
    }
    // The expected colours are written as numbers, not taken from Palette16, so entries 0, 1, 7,
    // 9, 14 and 15 of the palette are pinned here too.
    EXPECT_EQ(surface.At(0, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(surface.At(1, 1), (Rgb{0, 0, 128}));
    EXPECT_EQ(surface.At(2, 1), (Rgb{192, 192, 192}));
    EXPECT_EQ(surface.At(3, 1), (Rgb{0, 0, 255}));
    EXPECT_EQ(surface.At(4, 1), (Rgb{255, 255, 0}));
    EXPECT_EQ(surface.At(5, 1), (Rgb{255, 255, 255}));
}

TEST(ButtonPicture, NonHexCharactersPaintBlack) {
    RecordingSurface surface(6, 1);
    // The length is given because the text holds a zero byte; a view of the bare literal would end
    // there, after three characters.
    ButtonPicture(surface, 0, std::string_view("fx \0-G", 6));
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(surface.At(x, 0), Palette16[0]) << "column " << x;
    }
}

TEST(ButtonPicture, StaysInsideTheSurface) {
    RecordingSurface surface(4, 2);
    // Ten digits on a surface 4 wide: the last six have nowhere to go. The next two calls name the
    // rows just above and just below the surface, and the last one brings no digits.
    ButtonPicture(surface, 0, "FFFFFFFFFF");
    ButtonPicture(surface, -1, "CCCC");
    ButtonPicture(surface, 2, "CCCC");
    ButtonPicture(surface, 1, "");
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(surface.At(x, 0), Palette16[15]);
        EXPECT_EQ(surface.At(x, 1), kBack);
    }
    // Just the four digits that fit in row 0 became calls. A write outside would already have
    // failed in SetPixel.
    EXPECT_EQ(surface.calls.size(), 4u);
}

TEST(ButtonPicture, AShortRowLeavesTheRestOfTheLine) {
    RecordingSurface surface(4, 1);
    ButtonPicture(surface, 0, "CC");
    EXPECT_EQ(surface.At(1, 0), Palette16[12]);
    EXPECT_EQ(surface.At(2, 0), kBack);
}

TEST(PaintFace, PaintsEveryFacePixelForPixel) {
    for (const NamedFace& face : kFaces) {
        SCOPED_TRACE(face.name);
        RecordingSurface canvas(kFaceWidth, kFaceHeight);
        PaintFace(canvas, *face.rows);
        ExpectPicture(canvas, *face.rows);
    }
}

TEST(PaintFace, ClearsFirstThenPaintsRowsInOrder) {
    RecordingSurface canvas(kFaceWidth, kFaceHeight);
    PaintFace(canvas, kStopItFace);
    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_EQ(canvas.calls.front(), RecordingSurface::kClearCall);
    // The clear is recorded as -1 and row numbers start at 0, so sorted means that no row is
    // painted after a later one.
    EXPECT_TRUE(std::is_sorted(canvas.calls.begin(), canvas.calls.end()));
    // One clear and 50 * 20 pixels make 1001 calls, so no pixel is painted twice.
    EXPECT_EQ(canvas.calls.size(), 1u + kFaceWidth * kFaceHeight);
}

TEST(PaintFace, OverwritesThePreviousFace) {
    RecordingSurface canvas(kFaceWidth, kFaceHeight);
    PaintFace(canvas, kStopItFace);
    // The canvas is not cleared here: PaintFace itself must leave nothing of the face before.
    PaintFace(canvas, kResetItFace);
    ExpectPicture(canvas, kResetItFace);
}

TEST(IconMake, PaintsTheIconPixelForPixelAndEndsAtRowZero) {
    RecordingSurface box(kIconSize, kIconSize);
    IconPainter painter;
    EXPECT_EQ(painter.IconRow(), 0);
    painter.IconMake(box);
    ExpectPicture(box, kIconRows);
    EXPECT_EQ(painter.IconRow(), 0);
}

// The row counter outlives a call. If IconMake left it at, say, 1, the second picture would come
// out one row lower.
TEST(IconMake, PaintingAgainGivesTheSamePictureNotOneShiftedByRows) {
    RecordingSurface box(kIconSize, kIconSize);
    IconPainter painter;
    painter.IconMake(box);
    const std::vector<Rgb> first = box.Pixels();
    // Without this the first picture would still be there, and a second call that painted nothing
    // would pass.
    box.Clear();
    painter.IconMake(box);
    EXPECT_EQ(box.Pixels(), first);
    EXPECT_EQ(painter.IconRow(), 0);
}

TEST(Insert2Picture, AdvancesOneRowAndWrapsAfterTheLast) {
    RecordingSurface box(kIconSize, kIconSize);
    IconPainter painter;
    // These 31 calls fill rows 0 to 30 and leave the counter at 31, the last row, still unpainted.
    // The next call paints row 31 and brings the counter back to 0, so the one after it paints
    // over row 0.
    for (int row = 0; row < kIconSize - 1; ++row) {
        painter.Insert2Picture(box, "E");
    }
    EXPECT_EQ(painter.IconRow(), 31);
    EXPECT_EQ(box.At(0, 30), Palette16[14]);
    EXPECT_EQ(box.At(0, 31), kBack);
    painter.Insert2Picture(box, "C");
    EXPECT_EQ(box.At(0, 31), Palette16[12]);
    EXPECT_EQ(painter.IconRow(), 0);
    painter.Insert2Picture(box, "F");
    EXPECT_EQ(box.At(0, 0), Palette16[15]);
    EXPECT_EQ(painter.IconRow(), 1);
}

}  // namespace
}  // namespace brindal::artwork
