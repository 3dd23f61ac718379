#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "artwork/faces.h"
#include "artwork/qt/image_surface.h"

namespace brindal::artwork::qt {

// The pictures are pixel art: on a screen with a device pixel ratio above 1 they keep their
// logical size and every picture pixel becomes a block of whole device pixels. They are never
// smoothed, which would blur the lettering.

// The image drawn for the device pixels it covers at `devicePixelRatio`: its size times the
// ratio, rounded, each device pixel the colour of the picture pixel nearest to it, so that at
// a fractional ratio (1.25, 1.5) the blocks are of two neighbouring widths and no colour is
// mixed. Tagged with the ratio, it lays out at about the image's own size.
QImage DevicePixelImage(const QImage& image, qreal devicePixelRatio);
QPixmap SharpPixmap(const QImage& image, qreal devicePixelRatio);

// The face that SetButtonFace put on `button`; a null image for none.
QImage ButtonFace(const QPushButton& button);

// An icon holding the image at whole-pixel factors 1 to 4, for buttons. Qt picks the version for
// each screen and generates the disabled rendering from it; at a fractional ratio it would
// shrink the next larger one smoothly, so a button that draws its face itself uses ButtonFace.
QIcon SharpIcon(const QImage& image);

// A freshly painted program icon, 32 x 32, independent of the icon box and its row counter.
QImage PaintIconImage();

// The window and application icon made from a painted 32 x 32 icon image, at 32 pixels and at
// the whole-pixel sizes 64, 128 and 256 for large title bars and task switchers.
QIcon WindowIcon(const QImage& icon);

// Puts a painted face on a button: the caption goes (it stays the accessible name), the picture
// sits at its own logical size in the middle, and the back colour turns dark blue to match the
// face's background. The back colour is set through the button's palette.
void SetButtonFace(QPushButton& button, const QImage& face);

// Paints the face on the cleared canvas and gives the button a copy of the result at once.
void PaintButtonFace(ImageSurface& canvas, QPushButton& button, const FaceRows& face);

}  // namespace brindal::artwork::qt
