// The program's command-line actions, run as an administrator runs them: the
// program itself, without a display.
#include "PgTestServer.h"
#include "RunWithoutDisplay.h"
#include "TestFolder.h"

#include "base/AppInfo.h"
#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/engine/ConnectionParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing: ") + path.toUtf8();
}

bool write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The data of a test given a file of one contact, سارا: an export file and
// a vCard file.
void fileOfOneContact()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contents");
    QTest::newRow("export file") << "Export.txt"
                                 << ContactExport::Header + QStringLiteral("\r\n1,سارا,,,,,,,,,,,,,,,,,,,,,,1\r\n");
    QTest::newRow("vCard") << "phone.vcf" << QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:سارا\r\nEND:VCARD\r\n");
}

} // namespace

class TstCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // The shared phone book is made once; a second run refuses and changes
    // nothing, and a text that names no server is refused as misuse.
    void createSharedMakesThePhoneBookOnce()
    {
        const QString text = PgTestServer::NewDatabase();
        const ProgramOutcome made = RunWithoutDisplay({QStringLiteral("--create-shared"), text});
        QCOMPARE(made.status, 0);
        QVERIFY2(made.out.contains(QLatin1String("tblPhones")), qPrintable(made.out + made.err));

        Connection desk;
        desk.Open(text);
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), desk), QStringLiteral("سارا"), {}, {}, desk);

        const ProgramOutcome again = RunWithoutDisplay({QStringLiteral("--create-shared"), text});
        QCOMPARE(again.status, 1);
        QVERIFY2(again.err.contains(QLatin1String("already holds a phone book")), qPrintable(again.err));
        Recordset rs;
        QVERIFY(data.CheckFoundName(QStringLiteral("سارا"), rs, desk));

        QCOMPARE(RunWithoutDisplay({QStringLiteral("--create-shared"), QStringLiteral("Provider=SQLite;Data Source=/tmp/x.db")})
                     .status,
                 2);
        QCOMPARE(RunWithoutDisplay({QStringLiteral("--create-shared")}).status, 2);
    }

    // --help and --version answer without a display, on standard output;
    // the usage and the manual page name every action and option.
    void helpAndVersionWithoutADisplay()
    {
        const ProgramOutcome help = RunWithoutDisplay({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY2(help.err.isEmpty(), qPrintable(help.err));
        const QString manual =
            QString::fromUtf8(contents(QStringLiteral(PHONEBOOK_MANUAL_PAGE))).remove(QLatin1Char('\\'));
        for (const char* option : {"-auto", "/trace", "--import", "--into", "--on-duplicate", "--export", "--from",
                                   "--category", "--vcard-4", "--print", "--layout", "cards", "table", "--backup",
                                   "--restore", "--create-shared", "--help", "--version"}) {
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
            QVERIFY2(manual.contains(QLatin1String(option)), option);
        }
        QVERIFY(help.out.contains(QLatin1String("Exit status")));
        QVERIFY(manual.contains(QLatin1String(".SH EXIT STATUS")));
        const ProgramOutcome version = RunWithoutDisplay({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("phonebook ") + AppInfo::VersionText() + QLatin1Char('\n'));
    }

    // A misused command line is said on standard error, with status 2, and
    // starts nothing; Qt's own window options are not taken for unknown ones
    // (without a display the window then says it has none, status 1).
    void misuseIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown long option") << QStringList{"--bogus"} << 2 << "unknown option \"--bogus\"";
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "unknown option \"-x\"";
        QTest::newRow("unknown after -auto") << QStringList{"-auto", "--hidden"} << 2 << "unknown option \"--hidden\"";
        QTest::newRow("-AUTO") << QStringList{"-AUTO"} << 2 << "unknown option \"-AUTO\"";
        QTest::newRow("help with more") << QStringList{"--help", "x"} << 2 << "--help takes no arguments";
        QTest::newRow("version with more") << QStringList{"--version", "-x"} << 2 << "--version takes no arguments";
        QTest::newRow("export without file") << QStringList{"--export"} << 2 << "usage: phonebook --export";
        QTest::newRow("export, value missing")
            << QStringList{"--export", "a.csv", "--category"} << 2 << "usage: phonebook --export";
        QTest::newRow("export, vCard option")
            << QStringList{"--export", "a.csv", "--vcard-4", "x"} << 2 << "usage: phonebook --export";
        QTest::newRow("import, two files")
            << QStringList{"--import", "a.txt", "b.txt"} << 2 << "usage: phonebook --import";
        QTest::newRow("import, --on-duplicate without value")
            << QStringList{"--import", "a.txt", "--on-duplicate"} << 2 << "[--on-duplicate skip|merge]";
        QTest::newRow("backup without folder") << QStringList{"--backup"} << 2 << "usage: phonebook --backup";
        QTest::newRow("backup, two folders") << QStringList{"--backup", "a", "b"} << 2 << "usage: phonebook --backup";
        QTest::newRow("restore with --from")
            << QStringList{"--restore", "a.db", "--from", "b.db"} << 2 << "usage: phonebook --restore";
        QTest::newRow("Qt's options") << QStringList{"-session", "1a2b", "-style=Fusion", "-reverse", "-auto"} << 1
                                      << "no display found";
    }
    void misuseIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        const ProgramOutcome refused = RunWithoutDisplay(arguments);
        QCOMPARE(refused.status, status);
        QVERIFY2(refused.err.contains(said), qPrintable(refused.err));
        QVERIFY2(refused.out.isEmpty(), qPrintable(refused.out));
    }

    // --export writes the file the export link writes, of a category or of
    // every contact, and says how many contacts went where; a category the
    // book does not have is refused and writes nothing.
    void exportWritesTheExportLinksFile()
    {
        TestFolder folder;
        const QString book = folder.CopyShippedDatabase();
        Connection db;
        db.Open(ConnectionTextFor(book));
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), db), QStringLiteral("سارا"),
                        QStringLiteral("گفت \"سلام\", رفت"), {{1, QStringLiteral("021-555")}}, db);
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), db), QStringLiteral("بهرام"), {}, {}, db);
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), db), QStringLiteral("آرش"), {}, {}, db);
        // The category the export link is given, the options of the command
        // line, and the contacts written.
        const struct
        {
            QString category;
            QStringList options;
            int contacts;
        } cases[] = {{ContactExport::AllCategories, {}, 3},
                     {ContactExport::AllCategories, {QStringLiteral("--category"), ContactExport::AllCategories}, 3},
                     {QStringLiteral("دوستان"), {QStringLiteral("--category"), QStringLiteral("دوستان")}, 2}};
        for (const auto& [category, options, contacts] : cases) {
            const QString link = folder.File(QStringLiteral("link.txt"));
            LstExport(link, category, db);
            const QString file = folder.File(QStringLiteral("out.csv"));
            const ProgramOutcome exported = RunWithoutDisplay(
                QStringList{QStringLiteral("--export"), file, QStringLiteral("--from"), book} + options);
            QCOMPARE(exported.status, 0);
            QCOMPARE(exported.out, QStringLiteral("%1 contacts written to \"%2\"\n").arg(contacts).arg(file));
            QCOMPARE(contents(file), contents(link));
        }
        const QString none = folder.File(QStringLiteral("none.csv"));
        const ProgramOutcome refused =
            RunWithoutDisplay({QStringLiteral("--export"), none, QStringLiteral("--from"), book,
                               QStringLiteral("--category"), QStringLiteral("همکاران قديم")});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("no category \"همکاران قديم\"")), qPrintable(refused.err));
        QVERIFY(!QFileInfo::exists(none));
    }

    // --into a book that does not exist makes it, a copy of the shipped one,
    // for an export file and a vCard file alike; an import that brings in
    // nothing leaves no book behind.
    void importMakesANewBook_data() { fileOfOneContact(); }
    void importMakesANewBook()
    {
        QFETCH(QString, name);
        QFETCH(QString, contents);
        TestFolder folder;
        const QString file = folder.File(name);
        QVERIFY(write(file, contents.toUtf8()));
        const QString book = folder.File(QStringLiteral("نو.db"));
        const ProgramOutcome made =
            RunWithoutDisplay({QStringLiteral("--import"), file, QStringLiteral("--into"), book});
        QCOMPARE(made.status, 0);
        Connection db;
        db.Open(ConnectionTextFor(book));
        ClsDataBase data;
        Recordset rs;
        QVERIFY2(data.CheckFoundName(QStringLiteral("سارا"), rs, db), qPrintable(made.out + made.err));
        QVERIFY(data.CheckFoundCategory(QStringLiteral("دوستان"), rs, db));

        const QString empty = folder.File(QStringLiteral("empty") + name.mid(name.indexOf(QLatin1Char('.'))));
        QVERIFY(write(empty, {}));
        const QString unmade = folder.File(QStringLiteral("unmade.db"));
        QCOMPARE(RunWithoutDisplay({QStringLiteral("--import"), empty, QStringLiteral("--into"), unmade}).status, 1);
        QVERIFY(!QFileInfo::exists(unmade));
    }

    // --on-duplicate: a contact whose name the book holds, written with
    // other letters, is skipped by default and with skip, and with merge
    // gives the book's contact the number it lacks; another value is misuse
    // and changes nothing. For an export file and a vCard file alike.
    void onDuplicateSkipsOrMerges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contents");
        QTest::newRow("export file") << "Export.txt"
                                     << ContactExport::Header
                + QStringLiteral("\r\n1,علی رضایی,0912 111 2233,,,,,,,,,,,,,,,,,,,,,1\r\n");
        QTest::newRow("vCard") << "phone.vcf"
                               << QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:علی رضایی\r\nTEL:0912 111 2233\r\n"
                                                 "END:VCARD\r\n");
    }
    void onDuplicateSkipsOrMerges()
    {
        QFETCH(QString, name);
        QFETCH(QString, contents);
        TestFolder folder;
        const QString file = folder.File(name);
        QVERIFY(write(file, contents.toUtf8()));
        const QString book = folder.CopyShippedDatabase();
        Connection db;
        db.Open(ConnectionTextFor(book));
        ClsDataBase().AddContact(1, QStringLiteral("علي رضايي"), {}, {}, db);
        const auto phone = [&] {
            Recordset rows;
            rows.Open("select Field1 from tblPhones", db);
            return rows.Fields(Schema::Field(1)).toString();
        };
        // The options, whether they are misuse, and the phone of the book's
        // contact after the import.
        const struct
        {
            QStringList options;
            bool misuse;
            QString phone;
        } cases[] = {
            {{}, false, {}},
            {{QStringLiteral("--on-duplicate"), QStringLiteral("skip")}, false, {}},
            {{QStringLiteral("--on-duplicate"), QStringLiteral("Merge")}, true, {}},
            {{QStringLiteral("--on-duplicate"), QStringLiteral("merge")}, false, QStringLiteral("0912 111 2233")}};
        for (const auto& [options, misuse, number] : cases) {
            const ProgramOutcome run = RunWithoutDisplay(
                QStringList{QStringLiteral("--import"), file, QStringLiteral("--into"), book} + options);
            QVERIFY2((run.status == 2) == misuse, qPrintable(run.out + run.err));
            if (misuse)
                QVERIFY2(run.err.contains(QStringLiteral("[--on-duplicate skip|merge]")), qPrintable(run.err));
            QCOMPARE(phone(), number);
        }
    }

    // A refused contact's line on standard error is whole: a NUL or another
    // control character of its name is shown by its picture. The report
    // beside the file that names it is printed.
    void refusalShowsControlCharacters()
    {
        TestFolder folder;
        const QString book = folder.CopyShippedDatabase();
        const QString file = folder.File(QStringLiteral("names.txt"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write((ContactExport::Header + QStringLiteral("\r\n1,علي")).toUtf8());
            out.write(QByteArray("\0\x1B", 2) + QStringLiteral("رضا").toUtf8() + QByteArray(22, ',') + "1\r\n");
        }
        const ProgramOutcome refused =
            RunWithoutDisplay({QStringLiteral("--import"), file, QStringLiteral("--into"), book});
        QVERIFY2(refused.err.contains(QStringLiteral("سطر 2 (علي\u2400\u241Bرضا): ")), qPrintable(refused.err));
        const QString report = folder.File(QStringLiteral("names-import.txt"));
        QVERIFY2(refused.out.contains(QStringLiteral("report in ") + report), qPrintable(refused.out));
        QFile written(report);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(report));
        QVERIFY(QString::fromUtf8(written.readAll()).contains(QStringLiteral("سطر 2 (علي\u2400\u241Bرضا): ")));
    }

    // A phone book nobody may write is refused at once, in Persian, for an
    // export file and for a vCard file: no error block for each contact, no
    // false count of duplicate names, a status that is not 0, and the book
    // as it was. (A server role that may only read: tst_ExportImport.)
    void importIntoAWriteProtectedBook_data() { fileOfOneContact(); }
    void importIntoAWriteProtectedBook()
    {
        QFETCH(QString, name);
        QFETCH(QString, contents);
        TestFolder folder;
        const QString file = folder.File(name);
        QVERIFY(write(file, contents.toUtf8()));
        const QString book = folder.CopyShippedDatabase();
        QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const ProgramOutcome refused =
            RunWithoutDisplay({QStringLiteral("--import"), file, QStringLiteral("--into"), book});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("اين دفترچه تلفن فقط خواندني است")), qPrintable(refused.err));
        QVERIFY2(!refused.err.contains(QLatin1String("unexpected error")), qPrintable(refused.err));
        QVERIFY2(!refused.out.contains(QLatin1String("refused")), qPrintable(refused.out));
        Connection db;
        db.Open(ConnectionTextFor(book));
        Recordset rs;
        QVERIFY(!ClsDataBase().CheckFoundName(QStringLiteral("سارا"), rs, db));
    }

    // --backup writes a checked copy where it is told and says its path;
    // --restore puts it back after a copy of the book into its Backups
    // folder, and refuses a damaged copy; an import copies the book first.
    void backupAndRestore()
    {
        TestFolder folder;
        const QString book = folder.CopyShippedDatabase();
        const auto names = [&] {
            Connection db;
            db.Open(ConnectionTextFor(book));
            Recordset rs;
            return ClsDataBase().CheckFoundName(QStringLiteral("سارا"), rs, db);
        };
        const ProgramOutcome backedUp =
            RunWithoutDisplay({QStringLiteral("--backup"), QStringLiteral("--from"), book, folder.File(QString())});
        QCOMPARE(backedUp.status, 0);
        const QString copy = backedUp.out.trimmed();
        QVERIFY2(copy.startsWith(folder.File(QStringLiteral("DataB-"))) && QFileInfo::exists(copy),
                 qPrintable(backedUp.out + backedUp.err));

        const QString file = folder.File(QStringLiteral("Export.txt"));
        QVERIFY(
            write(file, (ContactExport::Header + QStringLiteral("\r\n1,سارا,,,,,,,,,,,,,,,,,,,,,,1\r\n")).toUtf8()));
        QCOMPARE(RunWithoutDisplay({QStringLiteral("--import"), file, QStringLiteral("--into"), book}).status, 0);
        QVERIFY(names());
        const QDir backups(QFileInfo(book).dir().filePath(QStringLiteral("Backups")));
        QCOMPARE(backups.entryList({QStringLiteral("before-import-*.db")}, QDir::Files).size(), 1);

        const QString damaged = folder.File(QStringLiteral("damaged.db"));
        QVERIFY(write(damaged, contents(copy).left(2048)));
        const ProgramOutcome refused =
            RunWithoutDisplay({QStringLiteral("--restore"), damaged, QStringLiteral("--into"), book});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("آسيب ديده")), qPrintable(refused.err));
        QVERIFY(names());

        const ProgramOutcome restored =
            RunWithoutDisplay({QStringLiteral("--restore"), copy, QStringLiteral("--into"), book});
        QCOMPARE(restored.status, 0);
        QVERIFY2(restored.out.contains(QLatin1String("contacts restored")), qPrintable(restored.out));
        QVERIFY(!names());
        QCOMPARE(backups.entryList({QStringLiteral("before-restore-*.db")}, QDir::Files).size(), 1);
    }

    // A server that does not answer is said so, and the status is not 0.
    void createSharedOnAServerThatDoesNotAnswer()
    {
        const ProgramOutcome refused = RunWithoutDisplay({QStringLiteral("--create-shared"),
                                           QStringLiteral("Provider=PostgreSQL;Host=/nonexistent;Database=x")});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QLatin1String("No PostgreSQL server answers")), qPrintable(refused.err));
    }
};

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_CommandLine.moc"
