#pragma once

#include <QRgb>

class QImage;
class QWidget;

namespace ModTransParent {

// Makes every pixel of the window's background picture in exactly the colour
// Key invisible and click-through, so that the window takes the outline of
// its picture. The window is shaped by a mask made from that colour; where
// windows are composited anyway (Wayland) the keyed pixels are also made
// transparent in the picture, which the window paints as its background.
// Every failing step is passed over: a window that cannot be shaped stays a
// rectangle. Call it before the window is first shown.
void SetTransparent(QWidget* Window, QImage& BackgroundPicture, QRgb Key);

} // namespace ModTransParent
