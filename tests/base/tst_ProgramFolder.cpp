#include "base/ProgramFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString PhoneBook = QStringLiteral("DataBase/DataB.db");

QByteArray checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void copyShippedPhoneBook(const QString& folder)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/DataBase")));
    QVERIFY(QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), folder + QLatin1Char('/') + PhoneBook));
}

} // namespace

// Where the program keeps its files: beside a portable copy, in the user's
// data folder for an installed one.
class TstProgramFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;

    QString path(const QString& name) const { return root_->filePath(name); }
    QString userData() const { return path(QStringLiteral("home/.local/share/phonebook")); }

    // A copy installed under <root>/prefix, as `cmake --install` lays it out.
    QString installedBin()
    {
        const QString bin = path(QStringLiteral("prefix/bin"));
        QDir().mkpath(bin);
        copyShippedPhoneBook(InstalledDataFolder(bin));
        return bin;
    }

private slots:
    void init() { root_ = std::make_unique<QTemporaryDir>(); }

    void cleanup()
    {
        // A read-only folder left by a test must not stop the clean-up.
        QFile::setPermissions(path(QStringLiteral("portable")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        root_.reset();
    }

    void installedDataLiesInTheSharedDataFolderOfThePrefix()
    {
        QCOMPARE(InstalledDataFolder(QStringLiteral("/usr/bin")), QStringLiteral("/usr/share/phonebook"));
        QCOMPARE(InstalledDataFolder(QStringLiteral("/tmp/p/bin")), QStringLiteral("/tmp/p/share/phonebook"));
    }

    void portableCopyKeepsItsFilesBesideTheProgram()
    {
        const QString portable = path(QStringLiteral("portable"));
        copyShippedPhoneBook(portable);
        QCOMPARE(ChooseProgramFolder(portable, userData()), portable);
        QVERIFY(!QFileInfo::exists(userData()));
        // The tests' own executable runs from the build tree, the developer's to write.
        if (QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
            QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    }

    // Even when the program's folder can be written (a prefix of the user's
    // own, or root), an installed copy keeps each user's files apart.
    void installedCopyFillsTheUsersDataFolderOnFirstStart()
    {
        const QString bin = installedBin();
        QCOMPARE(ChooseProgramFolder(bin, userData()), userData());
        const QString copy = userData() + QLatin1Char('/') + PhoneBook;
        QCOMPARE(checksum(copy), checksum(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE)));
        QVERIFY(QFileInfo(copy).permissions().testFlag(QFile::WriteOwner));
        QCOMPARE(QDir(userData() + QStringLiteral("/DataBase")).entryList(QDir::Files),
                 QStringList{QStringLiteral("DataB.db")});
        QVERIFY(!QFileInfo::exists(bin + QStringLiteral("/Settings.ini")));
    }

    void laterStartsLeaveTheUsersPhoneBookAlone()
    {
        const QString bin = installedBin();
        ChooseProgramFolder(bin, userData());
        const QString copy = userData() + QLatin1Char('/') + PhoneBook;
        QFile settings(userData() + QStringLiteral("/Settings.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.close();

        // The user's own contacts are never replaced by the empty phone book.
        QFile changed(copy);
        QVERIFY(changed.open(QIODevice::Append));
        changed.write("contacts");
        changed.close();
        const QByteArray before = checksum(copy);
        QCOMPARE(ChooseProgramFolder(bin, userData()), userData());
        QCOMPARE(checksum(copy), before);

        // A phone book the user removed after the first start is not brought
        // back: start-up asks where the phone book is.
        QVERIFY(QFile::remove(copy));
        QCOMPARE(ChooseProgramFolder(bin, userData()), userData());
        QVERIFY(!QFileInfo::exists(copy));
    }

    void readOnlyPortableCopyUsesTheUsersDataFolder()
    {
        if (geteuid() == 0)
            QSKIP("root may write to every folder");
        const QString portable = path(QStringLiteral("portable"));
        copyShippedPhoneBook(portable);
        QVERIFY(QFile::setPermissions(portable, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(ChooseProgramFolder(portable, userData()), userData());
        QCOMPARE(checksum(userData() + QLatin1Char('/') + PhoneBook),
                 checksum(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE)));
    }
};

QTEST_GUILESS_MAIN(TstProgramFolder)
#include "tst_ProgramFolder.moc"
