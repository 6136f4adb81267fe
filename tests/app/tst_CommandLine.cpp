// The program's command-line actions, run as an administrator runs them: the
// program itself, without a display.
#include "PgTestServer.h"

#include "data/ClsDataBase.h"
#include "data/Connection.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

Outcome phonebook(const QStringList& arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(display));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PHONEBOOK_EXECUTABLE), arguments);
    program.closeWriteChannel();
    if (!program.waitForFinished(60000))
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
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
        const Outcome made = phonebook({QStringLiteral("--create-shared"), text});
        QCOMPARE(made.status, 0);
        QVERIFY2(made.out.contains(QLatin1String("tblPhones")), qPrintable(made.out + made.err));

        Connection desk;
        desk.Open(text);
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), desk), QStringLiteral("سارا"), {}, {}, desk);

        const Outcome again = phonebook({QStringLiteral("--create-shared"), text});
        QCOMPARE(again.status, 1);
        QVERIFY2(again.err.contains(QLatin1String("already holds a phone book")), qPrintable(again.err));
        Recordset rs;
        QVERIFY(data.CheckFoundName(QStringLiteral("سارا"), rs, desk));

        QCOMPARE(phonebook({QStringLiteral("--create-shared"), QStringLiteral("Provider=SQLite;Data Source=/tmp/x.db")})
                     .status,
                 2);
        QCOMPARE(phonebook({QStringLiteral("--create-shared")}).status, 2);
    }

    // A server that does not answer is said so, and the status is not 0.
    void createSharedOnAServerThatDoesNotAnswer()
    {
        const Outcome refused = phonebook({QStringLiteral("--create-shared"),
                                           QStringLiteral("Provider=PostgreSQL;Host=/nonexistent;Database=x")});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QLatin1String("No PostgreSQL server answers")), qPrintable(refused.err));
    }
};

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_CommandLine.moc"
