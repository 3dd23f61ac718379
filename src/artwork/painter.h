#pragma once

#include "artwork/faces.h"
#include "artwork/icon_rows.h"
#include "artwork/pixel_row.h"
#include "artwork/pixel_surface.h"

namespace brindal::artwork {

// Paints Inline as row Y of the surface, character i into column i. Whatever falls outside the
// surface (a row longer than it is wide, or Y beyond its height) is left unpainted.
void ButtonPicture(PixelSurface& surface, int Y, PixelRow Inline);

// Clears the canvas and paints the face's rows 0 to 19 in order. The caller copies the canvas
// image right after, before the next face overwrites it.
void PaintFace(PixelSurface& canvas, const FaceRows& face);

// Paints the program icon one row at a time. IconRow is the row the next painted row goes to;
// it wraps after the last icon row, so a full IconMake always starts and ends at row 0 and
// repainting gives the same picture rather than one shifted by rows.
class IconPainter {
  public:
    // Paints Inline at row IconRow() and moves on to the next row.
    void Insert2Picture(PixelSurface& surface, PixelRow Inline);

    // Paints all rows of the icon, row 0 first.
    void IconMake(PixelSurface& surface);

    int IconRow() const { return IconRow_; }

  private:
    int IconRow_ = 0;
};

}  // namespace brindal::artwork
