// The program's command-line actions, run as an administrator runs them: the
// program itself, without a display.
#include "PgTestServer.h"
#include "RunWithoutDisplay.h"

#include "data/ClsDataBase.h"
#include "data/Connection.h"

#include <QTest>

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
