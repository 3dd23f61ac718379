/*
 * Turns rows of hexadecimal digits into palette colours on a surface. Faces and the icon both go
 * through ButtonPicture, which does the clipping; PaintFace passes the row number itself, while
 * IconPainter carries its own from call to call.
 */
#include "artwork/painter.h"

#include <cstddef>

namespace brindal::artwork {

void ButtonPicture(PixelSurface& surface, int Y, PixelRow Inline) {
    if (Y < 0 || Y >= surface.Height()) {
        return;
    }
    // A negative width must become 0 before the cast, which would turn it into a huge column
    // count.
    const std::size_t width = surface.Width() > 0 ? static_cast<std::size_t>(surface.Width()) : 0;
    const std::size_t columns = Inline.size() < width ? Inline.size() : width;
    for (std::size_t i = 0; i < columns; ++i) {
        surface.SetPixel(static_cast<int>(i), Y, Palette16[DigitValue(Inline[i])]);
    }
}

void PaintFace(PixelSurface& canvas, const FaceRows& face) {
    canvas.Clear();
    for (int Y = 0; Y < kFaceHeight; ++Y) {
        ButtonPicture(canvas, Y, face[Y]);
    }
}

void IconPainter::Insert2Picture(PixelSurface& surface, PixelRow Inline) {
    ButtonPicture(surface, IconRow_, Inline);
    ++IconRow_;
    if (IconRow_ > kIconSize - 1) {
        IconRow_ = 0;
    }
}

void IconPainter::IconMake(PixelSurface& surface) {
    for (PixelRow row : kIconRows) {
        Insert2Picture(surface, row);
    }
}

}  // namespace brindal::artwork
