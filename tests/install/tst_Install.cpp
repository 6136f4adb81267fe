#include "settings/ModrwINI.h"
#include "store/book/Migration.h"
#include "store/engine/ConnectionParts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

namespace {

constexpr int Patience = 20000; // ms for a process or a file to appear

// Runs a program to its end; its exit code, or -1 when it did not finish.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(Patience)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The command of a desktop entry's Exec key, without its field codes.
QStringList execCommand(const QString& desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("Exec=")))
            continue;
        QStringList command = QProcess::splitCommand(line.mid(5));
        command.removeIf([](const QString& part) { return part.size() == 2 && part.startsWith(QLatin1Char('%')); });
        return command;
    }
    return {};
}

} // namespace

// The program installed into a temporary prefix, as a user or the Debian
// package would have it, started from its menu entry.
class TstInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix_;
    // CMake's list of the files it installed, in the build folder: the list of
    // the developer's own installation, which the test's install would replace.
    QFile manifest_{QStringLiteral(PHONEBOOK_BUILD_DIR "/install_manifest.txt")};
    std::optional<QByteArray> manifestBefore_;

    QString installed(const QString& name) const { return prefix_.filePath(name); }
    QString desktopEntry() const
    {
        return installed(QStringLiteral("share/applications/com.kelvad.phonebook.desktop"));
    }
    QString metainfo() const
    {
        return installed(QStringLiteral("share/metainfo/com.kelvad.phonebook.metainfo.xml"));
    }
    QString icon(const QString& size, const QString& type) const
    {
        return installed(QStringLiteral("share/icons/hicolor/%1/apps/com.kelvad.phonebook.%2").arg(size, type));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix_.isValid());
        if (manifest_.open(QIODevice::ReadOnly)) {
            manifestBefore_ = manifest_.readAll();
            manifest_.close();
        }
        QString output;
        const int code = run(QStringLiteral(CMAKE_COMMAND),
                             {QStringLiteral("--install"), QStringLiteral(PHONEBOOK_BUILD_DIR),
                              QStringLiteral("--prefix"), prefix_.path()},
                             &output);
        QVERIFY2(code == 0, qPrintable(output));
    }

    void cleanupTestCase()
    {
        if (!manifestBefore_) {
            manifest_.remove();
        } else if (manifest_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            manifest_.write(*manifestBefore_);
            manifest_.close();
        }
    }

    void programPhoneBookMenuEntryAndIconsAreInstalled()
    {
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/phonebook"))).isExecutable());
        QVERIFY(QFileInfo(installed(QStringLiteral("libexec/phonebook/phonebook-access-reader"))).isExecutable());
        QVERIFY(QFileInfo(installed(QStringLiteral("share/phonebook/DataBase/DataB.db"))).isFile());
        QVERIFY(QFileInfo(desktopEntry()).isFile());
        QVERIFY(QFileInfo(metainfo()).isFile());
        QVERIFY(QFileInfo(icon(QStringLiteral("scalable"), QStringLiteral("svg"))).isFile());
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString png = icon(QStringLiteral("%1x%1").arg(size), QStringLiteral("png"));
            const QImage picture(png);
            QVERIFY2(picture.size() == QSize(size, size), qPrintable(png));
            // A drawn icon, not an empty picture: the corners are clear, the middle is not.
            QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
            QVERIFY(qAlpha(picture.pixel(size / 2, size / 2)) > 0);
        }
    }

    void menuEntryAndSoftwareCentreDescriptionAreValid()
    {
        QString output;
        QVERIFY2(run(QStringLiteral("desktop-file-validate"), {desktopEntry()}, &output) == 0 && output.isEmpty(),
                 qPrintable(output));
        const QStringList validate{QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo()};
        QVERIFY2(run(QStringLiteral("appstreamcli"), validate, &output) == 0, qPrintable(output));
    }

    // A first start from the menu entry, by a user with an empty home folder:
    // the settings and a copy of the empty phone book land in the user's data
    // folder, nothing beside the installed program.
    void firstStartKeepsTheUsersFilesInTheDataFolder()
    {
        QTemporaryDir home;
        QTemporaryDir runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        const QStringList command = execCommand(desktopEntry());
        QVERIFY(!command.isEmpty());
        // The desktop finds the program on the PATH, which holds the prefix's bin folder.
        const QString program = QStandardPaths::findExecutable(command.first(), {installed(QStringLiteral("bin"))});
        QCOMPARE(program, installed(QStringLiteral("bin/phonebook")));

        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, command.mid(1));
        QVERIFY(process.waitForStarted(Patience));

        const QString dataFolder = home.filePath(QStringLiteral(".local/share/phonebook"));
        const QString settings = dataFolder + QStringLiteral("/Settings.ini");
        const QString phoneBook = dataFolder + QStringLiteral("/DataBase/DataB.db");
        const QDeadlineTimer deadline(Patience);
        while (!QFileInfo::exists(settings) && !deadline.hasExpired() && process.state() == QProcess::Running)
            QTest::qWait(50);
        // Started, and still running once its settings are written.
        QTest::qWait(300);
        const bool running = process.state() == QProcess::Running;
        process.kill();
        process.waitForFinished();
        QVERIFY2(running, "the installed program ended on its own");

        QVERIFY(QFileInfo::exists(settings));
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), settings),
                 ConnectionTextFor(phoneBook));
        QFile copy(phoneBook);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.read(16), QByteArray("SQLite format 3", 16));
        // The shipped book, brought up to this program's version when it was
        // first opened (the version stands at byte 60 of the file's header).
        QVERIFY(copy.seek(60));
        QCOMPARE(qFromBigEndian<qint32>(copy.read(4).constData()), Migration::CurrentVersion);
        QVERIFY(copy.size() > QFileInfo(installed(QStringLiteral("share/phonebook/DataBase/DataB.db"))).size());

        QCOMPARE(QDir(installed(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("phonebook")});
    }
};

QTEST_MAIN(TstInstall)
#include "tst_Install.moc"
