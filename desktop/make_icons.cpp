// Writes the program icon as a PNG file for the desktop's icon theme. The picture is the one the
// window paints from its 32 x 32 pixel rows; larger sizes enlarge it by a whole factor, so every
// icon pixel becomes a sharp square block instead of a smoothed blur.
//
// Usage: make_icons SIZE FILE, where SIZE is 32 or a whole multiple of it.

#include <QImage>
#include <QString>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "artwork/icon_rows.h"
#include "artwork/qt/sharp_pictures.h"

namespace {

// The enlargement factor SIZE asks for, or 0 when SIZE is not a positive whole multiple of the
// icon's own size.
int FactorFor(std::string_view sizeText) {
    int size = 0;
    const auto [end, error] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (error != std::errc{} || end != sizeText.data() + sizeText.size() || size <= 0 ||
        size % brindal::artwork::kIconSize != 0) {
        return 0;
    }
    return size / brindal::artwork::kIconSize;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE FILE\n", argv[0]);
        return 2;
    }
    const int factor = FactorFor(argv[1]);
    if (factor == 0) {
        std::fprintf(stderr, "%s: SIZE must be a whole multiple of %d, not \"%s\"\n", argv[0],
                     brindal::artwork::kIconSize, argv[1]);
        return 2;
    }
    const QImage icon = brindal::artwork::qt::PaintIconImage();
    const QImage enlarged =
        icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!enlarged.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
