/*
 * Photographs the export progress window partway by holding its export job. The job-starting hook
 * blocks on a semaphore for up to 30000 ms. The watcher, called with the window, queues a
 * zero-delay call on it that stops TmrProgress, sets PrgExport to 330, shoots and then releases
 * the semaphore so that LstExport can finish and return.
 */
#include "Scene.h"

#include "formats/csv/ContactExport.h"
#include "formats/csv/ExportJob.h"
#include "settings/ModrwINI.h"
#include "store/book/Connection.h"
#include "ui/export/FrmExportProgress.h"

#include <QDir>
#include <QProgressBar>
#include <QSemaphore>
#include <QTimer>

// The export's progress window a third of the way, its job held meanwhile.
PHONEBOOK_SCENE(export_progress)
{
    WriteNewINI();
    Connection book;
    book.Open(DefaultConnectionText());
    QSemaphore gate;
    FrmExportProgress::SetJobStarting([&gate] { gate.tryAcquire(1, 30000); });
    FrmExportProgress::SetWatcher([&](FrmExportProgress* progress) {
        QTimer::singleShot(0, progress, [&, progress] {
            progress->findChild<QTimer*>(QStringLiteral("TmrProgress"))->stop();
            progress->findChild<QProgressBar*>(QStringLiteral("PrgExport"))->setValue(330);
            camera.Shoot(progress, QStringLiteral("export_progress"));
            gate.release();
        });
    });
    LstExport(QDir(camera.Folder()).filePath(QStringLiteral("export_progress.txt")), ContactExport::AllCategories, book,
              [](ExportJob& job) { FrmExportProgress::Run(job, nullptr); });
    // Both hooks are set through static calls, so they are cleared before the scene ends and do
    // not reach the scenes that run later.
    FrmExportProgress::SetWatcher({});
    FrmExportProgress::SetJobStarting({});
    QFile::remove(QDir(camera.Folder()).filePath(QStringLiteral("export_progress.txt")));
}
