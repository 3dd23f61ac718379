#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "artwork/faces.h"
#include "artwork/qt/image_surface.h"

namespace brindal::artwork::qt {

// The pictures are pixel art: on a screen with a device pixel ratio above 1 they keep their
// logical size and every picture pixel becomes a square block of whole device pixels. They are
// never smoothed, which would blur the lettering.

// The whole-pixel scale for a screen: the device pixel ratio rounded up, at least 1.
int WholePixelFactor(qreal devicePixelRatio);

// The image enlarged by WholePixelFactor(devicePixelRatio) without smoothing, tagged with that
// factor as its device pixel ratio so that it still lays out at the image's own size.
QPixmap SharpPixmap(const QImage& image, qreal devicePixelRatio);

// An icon holding the image at whole-pixel factors 1 to 4, for buttons. Qt picks the version for
// each screen and generates the disabled rendering from it.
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
