/*
 * Runs the registered screenshot scenes in name order, or only those named after the output
 * folder, each with a fresh copy of the shipped database. SceneRegistration objects fill one
 * shared map, and each scene uses SceneCamera::Shoot to save a window as a PNG.
 */
#include "Scene.h"

#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegion>
#include <QTest>

#include <cstdio>
#include <map>

namespace {

// A function-local static, so registrations made by other files' static objects find the map
// built, whatever their order.
std::map<QString, SceneFunction>& Scenes()
{
    static std::map<QString, SceneFunction> scenes;
    return scenes;
}

} // namespace

SceneRegistration::SceneRegistration(const char* name, SceneFunction scene)
{
    // emplace keeps the first scene of a name and ignores a duplicate.
    Scenes().emplace(QString::fromLatin1(name), std::move(scene));
}

SceneCamera::SceneCamera(QString folder)
    : folder_(std::move(folder))
{
}

void SceneCamera::Shoot(QWidget* window, const QString& name)
{
    window->show();
    window->raise();
    window->activateWindow();
    // Gives the window 300 ms to paint before it is grabbed.
    QTest::qWait(300);
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
    // A shaped window shows nothing outside its outline.
    QImage picture = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!window->mask().isEmpty()) {
        const QRegion outline = window->mask();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The mask is in logical pixels, so at ratio 2 image pixel (10,6) tests point
                // (5,3); pixels outside become transparent.
                if (!outline.contains(QPoint(x, y) / picture.devicePixelRatio()))
                    picture.setPixel(x, y, 0);
            }
        }
    }
    if (!picture.save(path))
        qFatal("cannot save %s", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

// Usage: phonebook_screenshots <folder> [scene...]
int main(int argc, char** argv)
{
    // Every scene is shot right-to-left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <folder> [scene...]\n", argv[0]);
        return 2;
    }
    QDir().mkpath(args[1]);
    SceneCamera camera(args[1]);
    const QStringList wanted = args.mid(2);
    for (const auto& [name, scene] : Scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        TestFolder folder;
        folder.CopyShippedDatabase();
        scene(camera);
    }
    return 0;
}
