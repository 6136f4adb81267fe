// Kills a process at random moments while it adds, edits and deletes contacts,
// writes settings and exports through the program's own procedures, then
// checks that the phone book is sound and holds every change whose call had
// returned, that Settings.ini is whole and that the export file is either the
// last one finished or the one under way, never a part of one.

#include "ContactOracle.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/ProgramFolder.h"
#include "formats/csv/ContactExport.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/Recordset.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace {

#ifdef PHONEBOOK_SANITIZED
constexpr int Rounds = 30; // each round takes ten times as long
#else
constexpr int Rounds = 300;
#endif
constexpr int OpsPerRound = 2000; // more than a process gets through before it is killed

struct Op
{
    enum Kind { Add, Edit, Delete, Setting, Export } kind;
    QString name;  // the contact, or the company name written
    QString value; // Field1 after an add or edit
};

// The same list in the killed process and in the checker.
Op opAt(int round, int i)
{
    const auto contact = [round](int n) { return QStringLiteral("تماس %1-%2").arg(round).arg(n); };
    switch (i % 5) {
    case 0: return {Op::Add, contact(i), QStringLiteral("0912-%1").arg(i)};
    case 1: return {Op::Edit, contact(i - 1), QStringLiteral("ويرايش %1").arg(i)};
    case 2: return {Op::Setting, QStringLiteral("شرکت %1-%2").arg(round).arg(i), {}};
    case 3:
        if (i >= 8)
            return {Op::Delete, contact(i - 8), {}};
        return {Op::Setting, QStringLiteral("شرکت %1-%2").arg(round).arg(i), {}};
    default: return {Op::Export, {}, {}};
    }
}

qint64 idOf(ClsDataBase& data, const QString& name, Connection& connection)
{
    Recordset rs;
    if (!data.CheckFoundName(name, rs, connection))
        return -1;
    return rs.Fields(QStringLiteral("ID")).toLongLong();
}

QString exportPath()
{
    return ProgramFolder() + QStringLiteral("/Export.txt");
}

// The lines of a whole export file, header included; -1 for a file cut short
// or not an export.
int exportedLines(const QByteArray& bytes)
{
    if (!bytes.startsWith(ContactExport::Header.toUtf8() + "\r\n") || !bytes.endsWith("\r\n"))
        return -1;
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    for (const QByteArray& line : lines)
        if (!line.endsWith('\r') && &line != &lines.back())
            return -1;
    for (const QByteArray& line : lines)
        if (line.count(',') != 23)
            return -1;
    return int(lines.size());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the killed process tells the checker after each call that returned:
// the operation's number and, after an export, the lines of the file.
struct Acknowledgement
{
    int index = 0;
    int lines = 0;
};

// The killed process: runs the round's operations in order and tells the
// checker of each one whose call returned.
[[noreturn]] void runRound(int round, int acknowledgements)
{
    ScriptedErrorDialog dialog;
    ClsDataBase data;
    Connection connection;
    connection.Open(DefaultConnectionText());
    for (int i = 0; i < OpsPerRound; ++i) {
        const Op op = opAt(round, i);
        switch (op.kind) {
        case Op::Add: data.AddContact(1, op.name, {}, {{1, op.value}}, connection); break;
        case Op::Edit:
            ContactOracle::EditContact(op.name, idOf(data, op.name, connection), {}, {{1, op.value}}, connection);
            break;
        case Op::Delete: data.DeletePhone(idOf(data, op.name, connection), connection); break;
        case Op::Setting: WriteToINI(QStringLiteral("Options"), QStringLiteral("TXTCOMPANYNAME"), op.name, SettingsPath()); break;
        case Op::Export: LstExport(exportPath(), ContactExport::AllCategories, connection); break;
        }
        if (!dialog.Reports.isEmpty()) {
            std::fprintf(stderr, "operation %d: %s\n", i, qPrintable(dialog.Unexpected()));
            std::_Exit(3);
        }
        const Acknowledgement done{i, op.kind == Op::Export ? exportedLines(contents(exportPath())) : 0};
        if (::write(acknowledgements, &done, sizeof done) != sizeof done)
            std::_Exit(4);
    }
    std::_Exit(0);
}

// What the checker expects: the contacts of the rounds by name with Field1,
// and the company name.
struct Expected
{
    QMap<QString, QString> contacts;
    QString company = QStringLiteral("دفترچه تلفن");

    void apply(const Op& op)
    {
        switch (op.kind) {
        case Op::Add:
        case Op::Edit: contacts.insert(op.name, op.value); break;
        case Op::Delete: contacts.remove(op.name); break;
        case Op::Setting: company = op.name; break;
        case Op::Export: break;
        }
    }
};

QMap<QString, QString> storedContacts(const Connection& connection)
{
    QMap<QString, QString> contacts;
    QSqlQuery query(connection.Database());
    if (!query.exec(QStringLiteral("select Name, Field1 from tblPhones where Name like 'تماس %'")))
        return contacts;
    while (query.next())
        contacts.insert(query.value(0).toString(), query.value(1).toString());
    return contacts;
}

qint64 allContacts(const Connection& connection)
{
    QSqlQuery query(connection.Database());
    return query.exec(QStringLiteral("select count(*) from tblPhones")) && query.next() ? query.value(0).toLongLong()
                                                                                        : -1;
}

QString integrity(const Connection& connection)
{
    QSqlQuery query(connection.Database());
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next())
        return QStringLiteral("integrity check could not run");
    return query.value(0).toString();
}

} // namespace

class TstCrashSafety : public QObject
{
    Q_OBJECT
private slots:
    void killedAtRandomMomentsLosesNothing()
    {
        TestFolder folder;
        folder.CopyShippedDatabase();
        WriteNewINI();
        const QString location = ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsPath());
        QRandomGenerator random(20261213);
        Expected expected;
        int killedMidway = 0;
        int exportLines = 0; // of the last export finished; 0 before the first
        int acknowledged = 0;
        for (int round = 0; round < Rounds; ++round) {
            int ends[2];
            QVERIFY(::pipe(ends) == 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ends[0]);
                runRound(round, ends[1]);
            }
            ::close(ends[1]);
            // Lets a random number of operations finish (none: the kill may
            // come while the phone book opens), then kills during the next.
            const int before = int(random.bounded(7));
            int done = 0;
            Acknowledgement ack;
            const auto take = [&] {
                done = ack.index + 1;
                if (ack.lines != 0)
                    exportLines = ack.lines;
            };
            while (done < before && ::read(ends[0], &ack, sizeof ack) == sizeof ack)
                take();
            ::usleep(random.bounded(3000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            while (::read(ends[0], &ack, sizeof ack) == sizeof ack)
                take();
            ::close(ends[0]);
            QVERIFY2(!WIFEXITED(status) || WEXITSTATUS(status) == 0,
                     qPrintable(QStringLiteral("round %1: the process reported a failure").arg(round)));
            killedMidway += WIFSIGNALED(status) ? 1 : 0;
            acknowledged += done;

            for (int i = 0; i < done; ++i)
                expected.apply(opAt(round, i));
            // The operation under way when the kill came may or may not have
            // been stored; either state is sound.
            std::optional<Expected> alsoSound;
            if (done < OpsPerRound) {
                alsoSound = expected;
                alsoSound->apply(opAt(round, done));
            }

            Connection connection;
            connection.Open(DefaultConnectionText());
            QCOMPARE(integrity(connection), QStringLiteral("ok"));
            const QMap<QString, QString> stored = storedContacts(connection);
            if (stored != expected.contacts) {
                QVERIFY2(alsoSound && stored == alsoSound->contacts,
                         qPrintable(QStringLiteral("round %1: %2 contacts stored, %3 expected after %4 operations")
                                        .arg(round).arg(stored.size()).arg(expected.contacts.size()).arg(done)));
                expected.contacts = stored;
            }
            const QString company =
                ReadFromINI(QStringLiteral("Options"), QStringLiteral("TxtCompanyName"), SettingsPath());
            if (company != expected.company) {
                QVERIFY2(alsoSound && company == alsoSound->company,
                         qPrintable(QStringLiteral("round %1: company name \"%2\"").arg(round).arg(company)));
                expected.company = company;
            }
            QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsPath()), location);
            const QByteArray exported = contents(exportPath());
            const int lines = exported.isEmpty() ? 0 : exportedLines(exported);
            if (lines != exportLines) {
                // Only the export under way, whole, of the contacts as they are now.
                QVERIFY2(done < OpsPerRound && opAt(round, done).kind == Op::Export
                             && lines == 1 + int(allContacts(connection)),
                         qPrintable(QStringLiteral("round %1: an export of %2 lines, %3 expected")
                                        .arg(round).arg(lines).arg(exportLines)));
                exportLines = lines;
            }
            QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), SettingsPath()),
                     QStringLiteral("0"));
        }
        // A write cut short may leave its unfinished copy beside the file
        // ("Settings.ini.AbC123"), never anything in the file's place.
        static const QRegularExpression unfinished(QStringLiteral("^(Settings\\.ini|Export\\.txt)\\.\\w{6}$"));
        QStringList left = QDir(folder.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        const qsizetype copies = left.size();
        left.removeIf([](const QString& name) { return unfinished.match(name).hasMatch(); });
        QVERIFY2(left == QStringList({QStringLiteral("DataBase"), QStringLiteral("Export.txt"), QStringLiteral("Settings.ini")}),
                 qPrintable(left.join(QLatin1Char(' '))));
        qInfo("%d rounds, %d killed during their work, %d operations acknowledged before the kill, %d lines in the "
              "last export, %d unfinished copies left",
              Rounds, killedMidway, acknowledged, exportLines, int(copies - left.size()));
    }
};

QTEST_GUILESS_MAIN(TstCrashSafety)
#include "tst_CrashSafety.moc"
