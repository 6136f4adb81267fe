// Damaged and strange files where the program expects its phone book and its
// settings: each gives the usual behaviour or a clear failure, never a crash
// and never a silent loss.

#include "ContactOracle.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/engine/DataErrors.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Replaces the whole file with bytes. A file that cannot be opened, or a short write, stops the
// run through qFatal, so every damage case starts from exactly the bytes it asked for.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on the phone book with a connection of the test's own.
void alter(const QString& path, const QStringList& statements)
{
    {
        // The connection is named "alter" to keep it apart from the program's own. The inner block
        // destroys db and query before removeDatabase, which Qt needs so the connection is not
        // still in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alter"));
        db.setDatabaseName(path);
        // QVERIFY here returns only from alter, but it still marks the running test failed. Both a
        // failed open and a failed statement therefore fail the caller's test.
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The statements run in the given order on a single query.
        for (const QString& sql : statements)
            QVERIFY2(query.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alter"));
}

// Every operation the main window starts with, and a save, on the phone book
// of the folder. Returns how they failed: the opening's failure, or each
// guard's report.
QStringList failuresOfEveryDayUse()
{
    // The dialog is made first so that it collects every guard report raised in this function; its
    // Reports list is read after the save.
    ScriptedErrorDialog dialog;
    Connection connection;
    // Only the opening is wrapped in try. The later calls are not, so their failures are expected
    // to arrive as dialog reports rather than as exceptions.
    try {
        connection.Open(DefaultConnectionText());
    } catch (const Failure& failure) {
        return {QStringLiteral("open: ") + failure.Description()};
    }
    ClsDataBase data;
    Recordset rs;
    // One Recordset is reused by each call in turn; each call overwrites what the previous one
    // left.
    data.GetAllCats(rs, connection);
    data.GetAllFields(rs, connection);
    data.GetAllPhones(rs, connection);
    ContactOracle::SearchName(QStringLiteral("علي"), rs, connection);
    // The save gives values for fields 1 and 20, so it touches the Field20 column that one damage
    // case drops.
    data.AddContact(1, QStringLiteral("تازه"), {}, {{1, QStringLiteral("1")}, {20, QStringLiteral("20")}}, connection);
    QStringList failures;
    for (const ReportedFailure& report : dialog.Reports) {
        // A single report numbered 65535 replaces the whole result with one CRASH entry, which the
        // caller rejects. Every other report becomes "procedure: description".
        if (report.Number == 65535)
            return {QStringLiteral("CRASH in ") + report.Procedure};
        failures << report.Procedure + QStringLiteral(": ") + report.Description;
    }
    return failures;
}

// Uses CRLF line endings with [Options] before [Data Base]. The settings rows build on it; for
// example, chopped(2) removes its final \r\n.
const QByteArray GoodSettings = "[Options]\r\nCHKSTARTWINDOWS=0\r\nCHKCLOSE=1\r\nTXTCOMPANYNAME=شرکت\r\n"
                                "[Data Base]\r\nLOCATION=Provider=SQLite;Data Source=/x/DataB.db\r\n";

} // namespace

// Each test works inside its own TestFolder and watches guard reports through a
// ScriptedErrorDialog.
class TstHostileFiles : public QObject
{
    Q_OBJECT
private slots:
    // The number in each row selects a branch of the switch in damagedPhoneBookFailsClearly.
    void damagedPhoneBookFailsClearly_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("cut to half") << 0;
        QTest::newRow("cut inside the header") << 1;
        QTest::newRow("not a database") << 2;
        QTest::newRow("empty file") << 3;
        QTest::newRow("no tblFieldName") << 4;
        QTest::newRow("tblPhones without Field20") << 5;
        QTest::newRow("pages overwritten") << 6;
    }
    // The test passes only when at least one failure is reported, none is a crash, and each entry
    // is longer than 10 characters. An entry with a bare procedure name and an empty description
    // is unlikely to get past that length check.
    void damagedPhoneBookFailsClearly()
    {
        QFETCH(int, damage);
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        const QByteArray shipped = readFile(path);
        switch (damage) {
        // For a shipped file of N bytes, this keeps the first N/2 bytes.
        case 0: writeFile(path, shipped.left(shipped.size() / 2)); break;
        case 1: writeFile(path, shipped.left(50)); break;
        // One 18-byte line repeated 500 times gives 9000 bytes of text.
        case 2: writeFile(path, QByteArray("Provider=SQLite;\r\n").repeated(500)); break;
        case 3: writeFile(path, {}); break;
        case 4: alter(path, {QStringLiteral("drop table tblFieldName")}); break;
        case 5:
            alter(path, {QStringLiteral("alter table tblPhones drop column Field20")});
            break;
        // For a 12288-byte file, the loop overwrites bytes 4096–4107 and 8192–8203, then stops at
        // 12288, because 12288 + 16 is not below 12288.
        case 6: {
            QByteArray bytes = shipped;
            // Every page header after the first page.
            for (qsizetype at = 4096; at + 16 < bytes.size(); at += 4096)
                bytes.replace(at, 12, QByteArray(12, '\xA5'));
            writeFile(path, bytes);
            break;
        }
        }
        const QStringList failures = failuresOfEveryDayUse();
        QVERIFY2(!failures.isEmpty(), "the damage went unnoticed");
        for (const QString& failure : failures) {
            QVERIFY2(!failure.startsWith(QLatin1String("CRASH")), qPrintable(failure));
            QVERIFY2(failure.size() > 10, qPrintable(failure));
        }
    }

    // The one row of field definitions missing, or holding nothing.
    void fieldDefinitionsWithoutRowOrValues()
    {
        TestFolder folder;
        const QString path = folder.CopyShippedDatabase();
        // Only the values are emptied; the row itself stays.
        alter(path, {QStringLiteral("update tblFieldName set Field1Name = null, Field1Align = null, Field1Active = null")});
        ScriptedErrorDialog dialog;
        Connection connection;
        connection.Open(DefaultConnectionText());
        ClsDataBase data;
        Recordset rs;
        data.GetAllFields(rs, connection);
        // A null flag reads back as false instead of raising a failure.
        QVERIFY(rs.Fields(QStringLiteral("Field1Name")).isNull());
        QCOMPARE(rs.Fields(QStringLiteral("Field1Active")).toBool(), false);
        // The delete goes through the program's own connection, so the same connection sees the
        // table empty.
        connection.Execute("delete from tblFieldName");
        data.GetAllFields(rs, connection);
        QVERIFY(rs.EOF());
        try {
            // Reading a field with no current row must throw a Failure numbered NoCurrentRow;
            // reaching the next line fails the test.
            rs.Fields(QStringLiteral("Field1Name"));
            QFAIL("read a row that is not there");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::NoCurrentRow);
        }
        // Neither the null values nor the empty table may produce a guard report.
        QVERIFY(dialog.Reports.isEmpty());
    }

    // Each strange settings file still gives its keys, and a write keeps them.
    void strangeSettingsFileKeepsItsKeys_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("company");
        // Besides the junk lines, the replace puts a stray " [ " line just before the [Data Base]
        // header.
        QTest::newRow("garbage lines") << QByteArray("]]]===[[\r\n=no key\r\n;;;\r\n[\r\n"
                                                     + QByteArray(GoodSettings).replace("[Data", " [ \r\n[Data")
                                                     + "garbage\r\n[\r\n")
                                       << QStringLiteral("شرکت");
        // The bytes run from 1 to 255; the zero byte is left out.
        QByteArray binary;
        for (int b = 1; b < 256; ++b)
            binary += char(b);
        QTest::newRow("binary bytes") << QByteArray(GoodSettings + binary + "\r\n") << QStringLiteral("شرکت");
        // 10 << 20 is 10485760 bytes of 'x'.
        QTest::newRow("a 10 MB line") << QByteArray(GoodSettings + QByteArray(10 << 20, 'x') + "\r\n")
                                      << QStringLiteral("شرکت");
        QTest::newRow("a 10 MB value")
            << QByteArray("[Options]\nCHKCLOSE=1\nTXTCOMPANYNAME=" + QByteArray(10 << 20, 'y')
                          + "\n[Data Base]\nLOCATION=Provider=SQLite;Data Source=/x/DataB.db\n")
            << QString(749, QLatin1Char('y'));
        // TxtCompanyName appears only in the second [Options] section, yet it must still be found.
        QTest::newRow("duplicate sections")
            << QByteArray("[Options]\nCHKCLOSE=1\n[Data Base]\nLOCATION=Provider=SQLite;Data Source=/x/DataB.db\n"
                          "[Options]\nTXTCOMPANYNAME=شرکت\n")
            << QStringLiteral("شرکت");
        QTest::newRow("no trailing newline") << GoodSettings.chopped(2) << QStringLiteral("شرکت");
    }
    void strangeSettingsFileKeepsItsKeys()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, company);
        TestFolder folder;
        // SettingsPath is written before any read, so the reads see these bytes and nothing
        // earlier.
        writeFile(SettingsPath(), bytes);
        ScriptedErrorDialog dialog;
        const auto read = [](const char* section, const char* key) {
            return ReadFromINI(QLatin1String(section), QLatin1String(key), SettingsPath());
        };
        // The second pass reads the file as the first pass's write left it. If that write lost or
        // damaged any key, the second pass fails.
        for (int pass = 0; pass < 2; ++pass) {
            // The file holds CHKCLOSE while the read asks for ChkClose, so keys must match
            // regardless of case.
            QCOMPARE(read("Options", "ChkClose"), QStringLiteral("1"));
            QCOMPARE(read("Options", "TxtCompanyName"), company);
            QCOMPARE(read("Data Base", "Location"), QStringLiteral("Provider=SQLite;Data Source=/x/DataB.db"));
            WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkStartWindows"), QStringLiteral("1"), SettingsPath());
            QCOMPARE(read("Options", "ChkStartWindows"), QStringLiteral("1"));
        }
        QVERIFY(dialog.Reports.isEmpty());
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TstHostileFiles)
#include "tst_HostileFiles.moc"
