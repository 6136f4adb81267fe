// Kills a process at random moments while it adds, edits and deletes contacts
// and writes settings through the program's own procedures, then checks that
// the phone book is sound and holds every change whose call had returned, and
// that Settings.ini is whole.

#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/ModrwINI.h"
#include "data/ClsDataBase.h"
#include "data/Connection.h"
#include "data/Recordset.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace {

constexpr int Rounds = 300;
constexpr int OpsPerRound = 2000; // more than a process gets through before it is killed

struct Op
{
    enum Kind { Add, Edit, Delete, Setting } kind;
    QString name;  // the contact, or the company name written
    QString value; // Field1 after an add or edit
};

// The same list in the killed process and in the checker.
Op opAt(int round, int i)
{
    const auto contact = [round](int n) { return QStringLiteral("تماس %1-%2").arg(round).arg(n); };
    switch (i % 4) {
    case 0: return {Op::Add, contact(i), QStringLiteral("0912-%1").arg(i)};
    case 1: return {Op::Edit, contact(i - 1), QStringLiteral("ويرايش %1").arg(i)};
    case 2: return {Op::Setting, QStringLiteral("شرکت %1-%2").arg(round).arg(i), {}};
    default:
        if (i >= 7)
            return {Op::Delete, contact(i - 7), {}};
        return {Op::Setting, QStringLiteral("شرکت %1-%2").arg(round).arg(i), {}};
    }
}

qint64 idOf(ClsDataBase& data, const QString& name, Connection& connection)
{
    Recordset rs;
    if (!data.CheckFoundName(name, rs, connection))
        return -1;
    return rs.Fields(QStringLiteral("ID")).toLongLong();
}

// The killed process: runs the round's operations in order and tells the
// checker the number of each one whose call returned.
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
        case Op::Edit: data.EditContact(op.name, idOf(data, op.name, connection), {}, {{1, op.value}}, connection); break;
        case Op::Delete: data.DeletePhone(idOf(data, op.name, connection), connection); break;
        case Op::Setting: WriteToINI(QStringLiteral("Options"), QStringLiteral("TXTCOMPANYNAME"), op.name, SettingsPath()); break;
        }
        if (!dialog.Reports.isEmpty())
            std::_Exit(3);
        if (::write(acknowledgements, &i, sizeof i) != sizeof i)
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
            // From before the first statement to a few dozen operations in.
            ::usleep(random.bounded(500, 25000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            int done = 0;
            int index = 0;
            while (::read(ends[0], &index, sizeof index) == sizeof index)
                done = index + 1;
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
            QCOMPARE(ReadFromINI(QStringLiteral("Options"), QStringLiteral("ChkClose"), SettingsPath()),
                     QStringLiteral("0"));
        }
        // A settings write cut short leaves no half-written file behind.
        QCOMPARE(QDir(folder.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({QStringLiteral("DataBase"), QStringLiteral("Settings.ini")}));
        qInfo("%d rounds, %d killed during their work, %d operations acknowledged before the kill", Rounds,
              killedMidway, acknowledged);
    }
};

QTEST_GUILESS_MAIN(TstCrashSafety)
#include "tst_CrashSafety.moc"
