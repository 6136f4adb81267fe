/*
 * Exercises ReplacedFile, called as Open, then Write, then Commit, with TemporaryPath and
 * ErrorString read along the way; dropping the object before Commit cancels the write. Every case
 * gets two fresh temporary folders. shared_ holds the path being written. other_ holds
 * important.conf, which links point into. After each case, shared_ must hold only the expected
 * entries and other_ only important.conf with its first text.
 */
#include "base/ReplacedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable file gives a marker rather than empty bytes, so a missing file never matches
    // expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

} // namespace

class TstReplacedFile : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        shared_ = std::make_unique<QTemporaryDir>();
        other_ = std::make_unique<QTemporaryDir>();
        // Written before every case, so each test can check that the file a link points to keeps
        // this text.
        writeFile(other_->filePath(QStringLiteral("important.conf")), "the victim's settings");
    }

    // Whatever stands at the path, a committed file puts a regular file with
    // what was written there; a link is replaced itself, and the file it
    // points to (in another user's folder) stays as it was. Nothing is left
    // beside the path.
    void replacesWhatStandsThere_data()
    {
        QTest::addColumn<QString>("standing");
        // An empty string means nothing stands at the path before the write.
        QTest::newRow("nothing") << QString();
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("a link to a file") << QStringLiteral("important.conf");
        QTest::newRow("a dangling link") << QStringLiteral("missing.conf");
        // A link to "." points at other_ itself, so the path is a link to a folder.
        QTest::newRow("a link to a folder") << QStringLiteral(".");
    }
    void replacesWhatStandsThere()
    {
        QFETCH(QString, standing);
        const QString path = shared_->filePath(QStringLiteral("contacts.vcf"));
        if (standing == QLatin1String("file"))
            writeFile(path, "an older export, longer than the new one");
        else if (!standing.isEmpty())
            QVERIFY(QFile::link(other_->filePath(standing), path));
        {
            ReplacedFile file(path);
            QVERIFY2(file.Open(), qPrintable(file.ErrorString()));
            // The lengths passed are the literals' byte counts, 13 and 11, without the terminating
            // NUL.
            QVERIFY(file.Write("BEGIN:VCARD\r\n", 13));
            QVERIFY(file.Write("END:VCARD\r\n", 11));
            QVERIFY2(file.Commit(), qPrintable(file.ErrorString()));
        }
        const QFileInfo written(path);
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        QCOMPARE(readAll(path), QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n"));
        // Hidden entries are listed too, so a temporary file left beside the path after Commit
        // would show here.
        QCOMPARE(QDir(shared_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("contacts.vcf")});
        QCOMPARE(readAll(other_->filePath(QStringLiteral("important.conf"))), QByteArray("the victim's settings"));
        QCOMPARE(QDir(other_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("important.conf")});
    }

    // A file replaced keeps its permissions; a link gives none of its
    // target's.
    void keepsThePermissionsOfTheFileItReplaces()
    {
        const QString path = shared_->filePath(QStringLiteral("Export.txt"));
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        writeFile(path, "old");
        QVERIFY(QFile::setPermissions(path, permissions));
        ReplacedFile file(path);
        QVERIFY(file.Open() && file.Write("new", 3) && file.Commit());
        // ReadUser and WriteUser describe the running user rather than the file's mode bits, so
        // they are masked out before comparing.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
    }

    // Dropped before Commit, or failing to open, it leaves the path and its
    // folder as they were.
    void leavesThePathAsItWas()
    {
        const QString link = shared_->filePath(QStringLiteral("contacts.vcf"));
        QVERIFY(QFile::link(other_->filePath(QStringLiteral("important.conf")), link));
        {
            ReplacedFile file(link);
            QVERIFY(file.Open());
            // The temporary file exists on disk while open, so the listing below shows it was
            // removed when the object was dropped.
            QVERIFY(QFileInfo::exists(file.TemporaryPath()));
            QVERIFY(file.Write("cancelled", 9));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(link), QByteArray("the victim's settings"));
        QCOMPARE(QDir(shared_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("contacts.vcf")});

        QVERIFY(QDir(shared_->path()).mkdir(QStringLiteral("folder")));
        // Each path must fail to open: a folder, a folder with a trailing slash, a file in a
        // missing folder, and a file under contacts.vcf, which is a link to a file.
        for (const QString& path :
             {shared_->filePath(QStringLiteral("folder")), shared_->filePath(QStringLiteral("folder/")),
              shared_->filePath(QStringLiteral("missing/Export.txt")),
              shared_->filePath(QStringLiteral("contacts.vcf/Export.txt"))}) {
            ReplacedFile file(path);
            QVERIFY2(!file.Open(), qPrintable(path));
            QVERIFY2(!file.ErrorString().isEmpty(), qPrintable(path));
        }
        QCOMPARE(QDir(shared_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("contacts.vcf"), QStringLiteral("folder")}));
        // The folder must stay empty too, so a failed Open leaves no temporary file inside it.
        QVERIFY(QDir(shared_->filePath(QStringLiteral("folder")))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Programs killed while writing (forked copies, which share the random
    // state they were forked with) leave nothing beside the path, and the
    // next one still writes it.
    void killedWritersLeaveNothingBehind()
    {
        const QString path = shared_->filePath(QStringLiteral("Export.txt"));
        for (int i = 0; i < 3; ++i) {
            // Each child kills itself with SIGKILL after writing, so no destructor runs. _Exit(1)
            // is reached only if Open or Write failed; that exit is not a signal, so WIFSIGNALED
            // fails.
            const pid_t child = ::fork();
            if (child == 0) {
                ReplacedFile file(path);
                if (file.Open() && file.Write("half", 4))
                    ::kill(::getpid(), SIGKILL);
                std::_Exit(1);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));
        }
        QVERIFY(QDir(shared_->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        ReplacedFile file(path);
        // After the three killed children, a writer in the parent must still open, write and
        // commit.
        QVERIFY(file.Open() && file.Write("whole", 5) && file.Commit());
        QCOMPARE(readAll(path), QByteArray("whole"));
    }

private:
    std::unique_ptr<QTemporaryDir> shared_;
    std::unique_ptr<QTemporaryDir> other_;
};

QTEST_GUILESS_MAIN(TstReplacedFile)
#include "tst_ReplacedFile.moc"
