#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "artwork/palette.h"
#include "artwork/pixel_surface.h"

namespace brindal::artwork::qt {

QColor ToQColor(Rgb colour);

// A paintable surface that keeps its drawing as an image, as the hidden face canvas and the icon
// box do. It starts cleared to its back colour.
class ImageSurface final : public PixelSurface {
  public:
    ImageSurface(QSize size, QColor backColour);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void SetPixel(int x, int y, Rgb colour) override;
    void Clear() override;

    // The kept image as it is now. QImage shares pixels only until one side is written, so the
    // returned image stays unchanged when this surface is painted again.
    QImage Image() const { return image_; }

  private:
    QImage image_;
    QColor backColour_;
};

}  // namespace brindal::artwork::qt
