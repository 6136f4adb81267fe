#include "ChildProcess.h"

#include "app/SessionEnd.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/wait.h>

#include <csignal>

class TstSessionEnd : public QObject
{
    Q_OBJECT

private slots:
    // Both signals arrive through the event loop, as one end of the session:
    // a second signal while the program ends starts no second end.
    void signalsArriveOnceThroughTheEventLoop()
    {
        SessionEnd session;
        QSignalSpy ended(&session, &SessionEnd::Ended);
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(::raise(SIGHUP), 0);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(::raise(SIGTERM), 0);
        QTest::qWait(50);
        QCOMPARE(ended.count(), 1);
    }

    // Once the object is gone a signal ends the process again.
    void signalsEndTheProcessAgainAfterwards()
    {
        const ChildResult child = RunInChild([] {
            { SessionEnd session; }
            ::raise(SIGTERM);
        });
        QVERIFY(WIFSIGNALED(child.status));
        QCOMPARE(WTERMSIG(child.status), SIGTERM);
    }
};

QTEST_GUILESS_MAIN(TstSessionEnd)
#include "tst_SessionEnd.moc"
