#include "ui/common/ModTransParent.h"

#include "errors/Guard.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QWidget>

namespace ModTransParent {

namespace {

// A picture drawn with smoothing blends its outline into the key colour; such
// pixels would show as a green seam round the window. Each pixel next to the
// key takes the colour of its neighbour on the inner side, in a few passes,
// so that a seam two or three pixels deep on a curve goes too.
void CleanOutline(QImage& picture, QRgb key)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (int pass = 0; pass < 3; ++pass) {
        const QImage before = picture;
        auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(before.constScanLine(y))[x]; };
        auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (at(x, y) == key)
                    continue;
                for (const auto& step : steps) {
                    const int kx = x + step[0], ky = y + step[1];
                    const int ix = x - step[0], iy = y - step[1];
                    if (inside(kx, ky) && at(kx, ky) == key && inside(ix, iy) && at(ix, iy) != key) {
                        line[x] = at(ix, iy);
                        break;
                    }
                }
            }
        }
    }
}

} // namespace

void SetTransparent(QWidget* Window, QImage& BackgroundPicture, QRgb Key)
{
    Guard g(QStringLiteral("ModTransParent"), QStringLiteral("SetTransparent(Sub)"));
    g.SkipErrors();
    QImage keyMask;
    const QRgb key = qRgb(qRed(Key), qGreen(Key), qBlue(Key));
    g(8, [&] { CleanOutline(BackgroundPicture, key); });
    g(9, [&] {
        keyMask = BackgroundPicture.createMaskFromColor(key, Qt::MaskInColor)
                      .scaled(Window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    });
    g(10, [&] { Window->setMask(QRegion(QBitmap::fromImage(keyMask))); });
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        g(11, [&] { Window->setAttribute(Qt::WA_TranslucentBackground); });
        g(12, [&] {
            BackgroundPicture = BackgroundPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < BackgroundPicture.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(BackgroundPicture.scanLine(y));
                for (int x = 0; x < BackgroundPicture.width(); ++x) {
                    if (line[x] == key)
                        line[x] = 0;
                }
            }
        });
    }
}

} // namespace ModTransParent
