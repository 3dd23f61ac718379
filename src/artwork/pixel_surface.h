#pragma once

#include "artwork/palette.h"

namespace brindal::artwork {

// Something the painters can draw on pixel by pixel: the hidden face canvas, the icon box, or a
// plain image in a test. Coordinates count from the top-left pixel, 0-based.
class PixelSurface {
  public:
    virtual ~PixelSurface() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Callers stay inside 0 <= x < Width(), 0 <= y < Height().
    virtual void SetPixel(int x, int y, Rgb colour) = 0;

    // Sets every pixel to the surface's own back colour.
    virtual void Clear() = 0;
};

}  // namespace brindal::artwork
