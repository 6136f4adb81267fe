#include "ui/common/ModTransParent.h"

#include "errors/Guard.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QWidget>

namespace ModTransParent {

void SetTransparent(QWidget* Window, QImage& BackgroundPicture, QRgb Key)
{
    Guard g(QStringLiteral("ModTransParent"), QStringLiteral("SetTransparent(Sub)"));
    g.SkipErrors();
    QImage keyMask;
    g(1, [&] {
        keyMask = BackgroundPicture.createMaskFromColor(Key, Qt::MaskInColor)
                      .scaled(Window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    });
    g(2, [&] { Window->setMask(QRegion(QBitmap::fromImage(keyMask))); });
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        g(3, [&] { Window->setAttribute(Qt::WA_TranslucentBackground); });
        g(4, [&] {
            BackgroundPicture = BackgroundPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QRgb key = qRgb(qRed(Key), qGreen(Key), qBlue(Key));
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
