// The report of an import: each contact the import did not add, named with
// its reason, in a new file beside the imported one that never takes the
// place of another.
#include "SmallDisk.h"
#include "TestFolder.h"

#include "formats/csv/ContactExport.h"
#include "import/ContactImport.h"
#include "import/ImportReport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A line of an export file: ID, name, the twenty fields, description, CatID.
QString line(const QString& name, int values = 24)
{
    QStringList parts{QStringLiteral("1"), name};
    while (parts.size() < values - 1)
        parts << QString();
    return (parts << QStringLiteral("1")).join(QLatin1Char(','));
}

QString write(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(((QStringList{ContactExport::Header} + lines).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                       .toUtf8());
    return path;
}

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TstImportReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> book_;

    // Imports Lines, written to Name in Folder, into the book and writes the
    // report; its path.
    QString import(const QString& folder, const QString& name, const QStringList& lines)
    {
        const QString path = write(QDir(folder).filePath(name), lines);
        return ImportReport::Write(path, *book_, ContactImport::ImportFile(path, *book_));
    }

private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        book_ = folder_->OpenShippedDatabase();
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), *book_), QStringLiteral("علي"), {}, {}, *book_);
    }
    void cleanup()
    {
        book_.reset();
        folder_.reset();
    }

    // A name the book holds, a contact without a name and a line that does
    // not read are each named with their reason, under the counts; the
    // contact added is not named.
    void namesEachContactNotAdded()
    {
        const QString report = import(folder_->Path(), QStringLiteral("Contacts.csv"),
                                      {line(QStringLiteral("سارا")), line(QStringLiteral("علي")), line(QString()),
                                       line(QStringLiteral("بهرام"), 5)});
        QCOMPARE(report, folder_->File(QStringLiteral("Contacts-import.txt")));
        const QStringList lines = read(report).split(QLatin1Char('\n'));
        QVERIFY2(lines.size() == 8, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines[0].contains(QDir::toNativeSeparators(folder_->File(QStringLiteral("Contacts.csv")))),
                 qPrintable(lines[0]));
        QCOMPARE(lines[2], QStringLiteral("مخاطبين اضافه شده: 1، اضافه نشده: 3"));
        QCOMPARE(lines.mid(4),
                 (QStringList{QStringLiteral("سطر 5: 5 مقدار به جاي 24 مقدار دارد."),
                              QStringLiteral("سطر 3 (علي): اين نام در ليست وجود دارد."),
                              QStringLiteral("سطر 4: نام ندارد."), QString()}));
    }

    // A name with a line break (quoted in the file) stays on its line of the
    // report.
    void nameWithALineBreakStaysOnItsLine()
    {
        const QString twice = line(QStringLiteral("\"سارا\nرضايي\""));
        const QString report = import(folder_->Path(), QStringLiteral("Contacts.csv"), {twice, twice});
        QVERIFY2(read(report).contains(QStringLiteral("\nسطر 4 (سارا\u240Aرضايي): اين نام در ليست وجود دارد.\n")),
                 qPrintable(read(report)));
    }

    // Every contact added: no report, and no file written.
    void noReportWhenEveryContactIsAdded()
    {
        QCOMPARE(import(folder_->Path(), QStringLiteral("Contacts.csv"), {line(QStringLiteral("سارا"))}), QString());
        QCOMPARE(QDir(folder_->Path()).entryList({QStringLiteral("*import*")}), QStringList());
    }

    // A name taken by a file, a link to nothing or a link to a file is passed
    // over for the next free one; what stood there stays as it was.
    void neverReplacesAFile_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a file") << QStringList{"Contacts-import.txt"} << "Contacts-import-2.txt";
        QTest::newRow("two files") << QStringList{"Contacts-import.txt", "Contacts-import-2.txt"}
                                   << "Contacts-import-3.txt";
        QTest::newRow("a dangling link") << QStringList{"->Contacts-import.txt"} << "Contacts-import-2.txt";
    }
    void neverReplacesAFile()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        for (QString name : taken) {
            if (name.startsWith(QLatin1String("->"))) {
                name = name.mid(2);
                QVERIFY(QFile::link(folder_->File(QStringLiteral("nowhere")), folder_->File(name)));
            } else {
                QFile file(folder_->File(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("a person's notes");
            }
        }
        const QString report = import(folder_->Path(), QStringLiteral("Contacts.csv"), {line(QStringLiteral("علي"))});
        QCOMPARE(report, folder_->File(expected));
        QVERIFY(read(report).contains(QStringLiteral("اين نام در ليست وجود دارد")));
        for (const QString& name : taken)
            if (!name.startsWith(QLatin1String("->")))
                QCOMPARE(read(folder_->File(name)), QStringLiteral("a person's notes"));
        QVERIFY(!QFile::exists(folder_->File(QStringLiteral("nowhere"))));
    }

    // A folder that takes no file (a read-only disk) leaves the report in
    // the temporary folder.
    void readOnlyFolderLeavesTheReportInTheTemporaryFolder()
    {
        SmallDisk disk(256);
        const QString path = write(QDir(disk.Path()).filePath(QStringLiteral("Contacts.csv")), {line("علي")});
        if (!disk.MakeReadOnly())
            QSKIP("no folder here refuses a file");
        QTemporaryDir temporary;
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const QString report = ImportReport::Write(path, *book_, ContactImport::ImportFile(path, *book_));
        qputenv("TMPDIR", before);
        QCOMPARE(report, QDir(temporary.path()).filePath(QStringLiteral("Contacts-import.txt")));
        QVERIFY(read(report).contains(QStringLiteral("اين نام در ليست وجود دارد")));
    }
};

QTEST_GUILESS_MAIN(TstImportReport)
#include "tst_ImportReport.moc"
