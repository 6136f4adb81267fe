#include "Heartbeat.h"
#include "SilentKeyring.h"

#include "desktop/Keyring.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// Every message the program printed while a test ran.
QStringList& messages()
{
    static QStringList printed;
    return printed;
}

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages() << message;
}

} // namespace

// Runs twice (see phonebook_add_test, KEYRING): with a GNOME Keyring on a
// private session bus, and without any session bus.
class TstKeyring : public QObject
{
    Q_OBJECT

    // The home folder of the keyring run; empty without a keyring.
    const QString keyringHome_ = qEnvironmentVariable("PHONEBOOK_TEST_KEYRING");
    // Without a keyring the configuration folder is the test's own, so that
    // a fallback file would be found.
    std::optional<QTemporaryDir> config_;

    bool keyringRuns() const { return !keyringHome_.isEmpty(); }

    // The files of the folders the keyring or a fallback could write to that
    // hold Secret, in UTF-8 or UTF-16.
    QStringList filesHolding(const QString& secret) const
    {
        QStringList holding;
        for (const QString& folder : {keyringHome_, config_ ? config_->path() : QString()}) {
            if (folder.isEmpty())
                continue;
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                const QByteArray wide(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
                if (bytes.contains(secret.toUtf8()) || bytes.contains(wide))
                    holding << file.fileName();
            }
        }
        return holding;
    }

private slots:
    void initTestCase()
    {
        if (!keyringRuns()) {
            config_.emplace();
            qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
        }
        qInstallMessageHandler(keepMessage);
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // What is written is read back for its own account only, a newer
    // password replaces the older, and a forgotten one is gone; without a
    // keyring every step says so and nothing is kept anywhere.
    void keepsReplacesAndForgets()
    {
        const QString account = QStringLiteral("reception@db.office:5432/phonebook");
        const QString other = QStringLiteral("reception@db.office:5432/archive");
        const QString first = QStringLiteral("گذر;واژه \"1\" 'x'");
        const QString second = QStringLiteral("Sekret-Second-2");
        const Keyring::State stored = keyringRuns() ? Keyring::State::Stored : Keyring::State::Unavailable;
        const Keyring::State notStored = keyringRuns() ? Keyring::State::NotStored : Keyring::State::Unavailable;

        QCOMPARE(Keyring::Read(account).Outcome, notStored);
        QCOMPARE(Keyring::Write(account, first).Outcome, stored);
        Keyring::Answer read = Keyring::Read(account);
        QCOMPARE(read.Outcome, stored);
        QCOMPARE(read.Password, keyringRuns() ? first : QString());
        QCOMPARE(Keyring::Read(other).Outcome, notStored);

        QCOMPARE(Keyring::Write(account, second).Outcome, stored);
        QCOMPARE(Keyring::Read(account).Password, keyringRuns() ? second : QString());
        QCOMPARE(Keyring::Forget(account).Outcome, notStored);
        QCOMPARE(Keyring::Read(account).Outcome, notStored);
        // Forgetting what is not kept is no failure.
        QCOMPARE(Keyring::Forget(account).Outcome, notStored);

        if (!keyringRuns())
            QVERIFY(!Keyring::Read(account).Reason.isEmpty());
        // The keyring keeps its passwords in its own encrypted file.
        QCOMPARE(filesHolding(first), QStringList());
        QCOMPARE(filesHolding(second), QStringList());
        for (const QString& message : messages()) {
            QVERIFY2(!message.contains(first) && !message.contains(second), qPrintable(message));
        }
    }

    // A keyring that takes each call and never answers (one that waits for a
    // prompt nobody can see) holds the caller no longer than the wait: the
    // caller's events go on meanwhile, the answer says that the keyring did
    // not answer, and later calls wait no longer (they queue behind the
    // first). The bound is the wait with a margin for a busy machine, far
    // below the keyring's own time-outs.
    void keyringThatNeverAnswers()
    {
        if (!SilentKeyring::Inside()) {
            const QString failure = SilentKeyring::Run(QString::fromLatin1(QTest::currentTestFunction()));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }
        const QString account = QStringLiteral("reception@db.office:5432/phonebook");
        const Heartbeat heartbeat;
        const std::function<Keyring::Answer()> calls[] = {
            [&] { return Keyring::Write(account, QStringLiteral("Sekret-Silent-3")); },
            [&] { return Keyring::Read(account); }, [&] { return Keyring::Forget(account); }};
        for (const auto& call : calls) {
            QElapsedTimer clock;
            clock.start();
            const Keyring::Answer answer = call();
            QVERIFY2(clock.elapsed() < Keyring::AnswerWait + 10000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(answer.Outcome, Keyring::State::NoAnswer);
            QVERIFY(answer.Password.isEmpty());
            QVERIFY(!answer.Reason.isEmpty());
        }
        QVERIFY2(heartbeat.LongestGapMs() < Keyring::AnswerWait / 2,
                 qPrintable(QString::number(heartbeat.LongestGapMs())));
    }
};

QTEST_GUILESS_MAIN(TstKeyring)
#include "tst_Keyring.moc"
