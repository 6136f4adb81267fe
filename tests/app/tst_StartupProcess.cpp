#include "base/AppInfo.h"
#include "settings/ModrwINI.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

namespace {

constexpr int Patience = 20000; // ms for a window or a process to appear or end

// The main window by its caption.
const QString MainWindowName = QStringLiteral("^نرم افزار دفترچه تلفن کلواد 2\\.9$");
const QString RunningBoxName = QStringLiteral("^دفترچه تلفن\\.\\.\\.$");
const QString DataBaseBoxName = QStringLiteral("^اتصال به بانک$");
const QString ErrorDialogName = QStringLiteral("^دفترچه تلفن کلواد - رايگان$");

// Runs xdotool; its standard output, empty when it failed or found nothing.
QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString findWindow(const QString& name, bool visibleOnly)
{
    QStringList arguments{QStringLiteral("search")};
    if (visibleOnly)
        arguments << QStringLiteral("--onlyvisible");
    arguments << QStringLiteral("--name") << name;
    return xdotool(arguments).section(QLatin1Char('\n'), 0, 0);
}

// Waits for a window of that name; its id, or empty after the wait.
QString waitForWindow(const QString& name, bool visibleOnly = true)
{
    const QDeadlineTimer deadline(Patience);
    while (!deadline.hasExpired()) {
        const QString id = findWindow(name, visibleOnly);
        if (!id.isEmpty())
            return id;
        QTest::qWait(100);
    }
    return {};
}

} // namespace

// The real program, copied with the shipped database into a fresh program
// folder, each run with its own runtime and configuration folders.
class TstStartupProcess : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program_;
    QString programFolder_; // where the copy runs: the temporary folder or one below it
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> config_;
    std::vector<std::unique_ptr<QProcess>> processes_;

    // Preload names a library loaded into the program before the system's.
    QProcess* start(const QStringList& arguments, const QString& preload = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!preload.isEmpty())
            env.insert(QStringLiteral("LD_PRELOAD"), preload);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_->path());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(programFolder_ + QStringLiteral("/phonebook"), arguments);
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

    // The program and its shipped phone book in folder, which becomes the
    // folder the program runs from.
    void install(const QString& folder)
    {
        programFolder_ = folder;
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/DataBase")));
        QVERIFY(QFile::copy(QStringLiteral(PHONEBOOK_EXECUTABLE), folder + QStringLiteral("/phonebook")));
        QVERIFY(QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), folder + QStringLiteral("/DataBase/DataB.db")));
    }

    QString autostartEntry() const
    {
        return config_->filePath(QStringLiteral("autostart/Kelvad Phone Book.desktop"));
    }

    QString socketFile() const { return runtime_->filePath(QStringLiteral("KelvadDataProcessingZaduzIrav2.7.socket")); }

    static bool waitForFile(const QString& path)
    {
        const QDeadlineTimer deadline(Patience);
        while (!QFile::exists(path) && !deadline.hasExpired())
            QTest::qWait(50);
        return QFile::exists(path);
    }

    // Presses Return in the box until its process ends: a box that is mapped
    // may not take keys yet.
    static bool answerBox(const QString& id, QProcess* owner)
    {
        const QDeadlineTimer deadline(Patience);
        while (!deadline.hasExpired()) {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            if (owner->waitForFinished(500))
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        program_ = std::make_unique<QTemporaryDir>();
        runtime_ = std::make_unique<QTemporaryDir>();
        config_ = std::make_unique<QTemporaryDir>();
        install(program_->path());
    }

    void cleanup()
    {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(Patience);
        }
        processes_.clear();
    }

    void firstStartShowsTheWindowWithoutAQuestion()
    {
        QProcess* program = start({});
        QVERIFY2(!waitForWindow(MainWindowName).isEmpty(), "the main window did not appear");
        QCOMPARE(findWindow(DataBaseBoxName, false), QString());
        QCOMPARE(program->state(), QProcess::Running);
        QCOMPARE(ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"),
                             programFolder_ + QStringLiteral("/Settings.ini")),
                 QStringLiteral("Provider=SQLite;Data Source=") + program_->path()
                     + QStringLiteral("/DataBase/DataB.db;Persist Security Info=False"));
    }

    // A second copy says the program runs, brings the hidden first copy to
    // the front and ends; once the first is killed, its stale lock does not
    // stop the next start.
    void secondCopyShowsTheFirstAndEnds()
    {
        QProcess* first = start({QStringLiteral("-auto")});
        QVERIFY(waitForFile(socketFile()));
        QCOMPARE(findWindow(MainWindowName, true), QString());

        QProcess* second = start({});
        const QString box = waitForWindow(RunningBoxName);
        QVERIFY2(!box.isEmpty(), "the second copy did not say that the program runs");
        QVERIFY2(answerBox(box, second), "the second copy did not end");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(!waitForWindow(MainWindowName).isEmpty(), "the first copy did not show itself");
        QCOMPARE(first->state(), QProcess::Running);

        first->kill();
        QVERIFY(first->waitForFinished(Patience));
        QVERIFY(QFile::exists(socketFile()));
        QProcess* third = start({});
        QVERIFY2(!waitForWindow(MainWindowName).isEmpty(), "a new start after a killed copy showed no window");
        QCOMPARE(findWindow(RunningBoxName, false), QString());
        QCOMPARE(third->state(), QProcess::Running);
    }

    // The desktop session ends (a logout sends SIGTERM, a closed terminal
    // SIGHUP): the program does its exit's last steps without the question.
    // The start-with-session entry follows the option and the program ends
    // with status 0.
    void sessionEndAppliesTheStartOption_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("on");
        QTest::newRow("SIGTERM, option on") << int(SIGTERM) << true;
        QTest::newRow("SIGTERM, option off") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP, option on") << int(SIGHUP) << true;
    }
    void sessionEndAppliesTheStartOption()
    {
        QFETCH(int, signal);
        QFETCH(bool, on);
        if (!on) {
            QVERIFY(QDir().mkpath(QFileInfo(autostartEntry()).path()));
            QFile old(autostartEntry());
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        QProcess* program = start({QStringLiteral("-auto")});
        QVERIFY(waitForFile(socketFile()));
        WriteToINI(QStringLiteral("Options"), QStringLiteral("ChkStartWindows"),
                   on ? QStringLiteral("1") : QStringLiteral("0"), programFolder_ + QStringLiteral("/Settings.ini"));

        QCOMPARE(::kill(pid_t(program->processId()), signal), 0);
        QVERIFY2(program->waitForFinished(Patience), "the program did not end");
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        QCOMPARE(QFile::exists(autostartEntry()), on);
        if (on) {
            QFile entry(autostartEntry());
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QVERIFY(entry.readAll().contains(QFile::encodeName(programFolder_ + QStringLiteral("/phonebook\" -auto"))));
        }
    }

    // A failure while the protector starts (here its alternate signal stack
    // is refused) is shown in the error dialog, not only written out.
    void protectorFailureAtStartIsShown()
    {
        QProcess* program = start({QStringLiteral("-auto")}, QStringLiteral(REFUSED_SIGALTSTACK));
        QVERIFY2(!waitForWindow(ErrorDialogName).isEmpty(), "the failure showed no error dialog");
        QCOMPARE(program->state(), QProcess::Running);
    }

    // Only the arguments switch tracing on: a copy kept in a folder whose
    // path holds "/trace" does not trace.
    void traceSwitchIsAnArgumentNotThePath_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("traced");
        QTest::newRow("in a trace folder") << QStringList{QStringLiteral("-auto")} << false;
        QTest::newRow("with /trace") << QStringList{QStringLiteral("-auto"), QStringLiteral("/trace")} << true;
    }
    void traceSwitchIsAnArgumentNotThePath()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, traced);
        install(program_->filePath(QStringLiteral("trace")));
        start(arguments);
        QVERIFY(waitForFile(socketFile()));
        QCOMPARE(QFile::exists(programFolder_ + QStringLiteral("/vbwphonebook.log")), traced);
    }
};

QTEST_GUILESS_MAIN(TstStartupProcess)
#include "tst_StartupProcess.moc"
