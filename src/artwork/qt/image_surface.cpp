/*
 * Stores painted pixels in a 32-bit QImage, converting each palette colour on the way in.
 */
#include "artwork/qt/image_surface.h"

namespace brindal::artwork::qt {

QColor ToQColor(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

ImageSurface::ImageSurface(QSize size, QColor backColour)
    : image_(size, QImage::Format_RGB32), backColour_(backColour) {
    // A QImage made from a size holds uninitialised pixels until it is filled.
    Clear();
}

void ImageSurface::SetPixel(int x, int y, Rgb colour) {
    image_.setPixel(x, y, qRgb(colour.red, colour.green, colour.blue));
}

void ImageSurface::Clear() {
    image_.fill(backColour_);
}

}  // namespace brindal::artwork::qt
