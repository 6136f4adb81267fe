/*
 * Checks RegularFile::Open, which fills a QFile and a reason string. A plain file opens and reads
 * back byte for byte. A FIFO, a folder, a device and a missing path each fail, leaving a non-empty
 * reason and a closed file.
 */
#include "base/RegularFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

// A file the program is given to read is opened only when it is a regular
// file, and never waits for a writer.
class TstRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void readsRegularFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contacts.txt"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("ID,Name\r\n");
        out.close();

        QFile file;
        QString reason;
        // The reason is printed only when the open fails, so a failure names its cause.
        QVERIFY2(RegularFile::Open(file, path, reason), qPrintable(reason));
        QCOMPARE(file.readAll(), QByteArray("ID,Name\r\n"));
    }

    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("missing") << QStringLiteral("missing");
    }

    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(kind);
        // The "missing" row takes none of these branches, so its path is never created inside the
        // temporary folder.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(kind));
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");

        // A FIFO without a writer would block the open for ever.
        QElapsedTimer clock;
        clock.start();
        QFile file;
        QString reason;
        QVERIFY(!RegularFile::Open(file, path, reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!file.isOpen());
        // The ten-second bound turns a hang on the FIFO into a failed check rather than a stuck
        // run.
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TstRegularFile)
#include "tst_RegularFile.moc"
