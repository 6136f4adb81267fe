/*
 * Checks how a failure in a guarded procedure becomes an error report and how that report is sent.
 * Each test installs a FakeComponent, which zips, reports version and system details, takes a
 * screenshot and sends mail, and shares a ComponentScript with the test to script results and
 * record what it saw. It also installs a FakeDesktop that records clipboard writes, opened links,
 * questions and notices. init sets the support address and report flags. cleanup drops the dialog
 * first, then resets the dispatcher and protector, and removes the test folder last. The tests
 * cover the component path, the mailto fallbacks, the manual clipboard path, remaking and
 * hardening the report folder, secret masking, FIFO reads and protector failures.
 */
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"
#include "WatchedFifo.h"

#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"
#include "errors/vbwReport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");
// The mail subject and base name of the archive the reports are expected to use.
const QString Subject = QStringLiteral("Error report for KelvadZaduzIrav 2.9.314");
const QString Address = QStringLiteral("support@kelvad.example");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unopenable path reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the fake component saw and how it answers.
struct ComponentScript
{
    // Non-zero means compression failed, so no archive is written.
    int ZipResult = 0;
    // The size line rounds down to whole Kb: 1023 bytes shows as "0 Kb", and 2047 as "1 Kb".
    qint64 ArchiveBytes = 1023;
    // Non-zero means the component could not send, which sends the report to the mailto link.
    int SendResult = 0;
    // The folder's files and their contents when it was compressed.
    QMap<QString, QByteArray> Zipped;
    // Stays empty unless SendMessage was called, which the tests use to prove nothing was sent.
    QStringList Sent; // address, subject, body, attachment
};

class FakeComponent : public ReportComponent
{
public:
    explicit FakeComponent(std::shared_ptr<ComponentScript> script) : script_(std::move(script)) {}

    // Records every file before the archive is written, so Zipped holds the report files without
    // the archive itself.
    int ZipDirectory(const QString& Folder, const QString& ArchiveName) override
    {
        const QDir folder(Folder);
        for (const QString& name : folder.entryList(QDir::Files))
            script_->Zipped.insert(name, readAll(folder.filePath(name)));
        if (script_->ZipResult == 0) {
            QFile archive(folder.filePath(ArchiveName));
            archive.open(QIODevice::WriteOnly);
            archive.write(QByteArray(script_->ArchiveBytes, 'z'));
        }
        return script_->ZipResult;
    }
    // Built from ComponentsUsed, so Version.txt shows which libraries the report lists.
    QString GetVersionInfo() override { return QStringLiteral("version of ") + ComponentsUsed; }
    QString GetSystemInfo() override { return QStringLiteral("system"); }
    QByteArray GetWindowScreenShot(QObject*) override { return QByteArrayLiteral("BMpicture"); }
    int SendMessage(const QString& address, const QString& subject, const QString& body,
                    const QString& attachment) override
    {
        script_->Sent = QStringList{address, subject, body, attachment};
        return script_->SendResult;
    }

private:
    std::shared_ptr<ComponentScript> script_;
};

// A clipboard, a shell and message boxes that keep what they were given.
class FakeDesktop : public ReportDesktop
{
public:
    void BringToFront(QObject*) override {}
    void ClearClipboard() override
    {
        Clipboard.clear();
        ++Clears;
    }
    void SetClipboardText(const QString& text) override
    {
        Clipboard = text;
        ++Writes;
    }
    int ShellOpen(const QString& link) override
    {
        Links << link;
        // Snapshots the clipboard at the moment the link opens, to prove the text was placed
        // before the mail program starts.
        ClipboardAtLink = Clipboard;
        return ShellResult;
    }
    bool AskYesNo(const QString& text) override
    {
        Questions << text;
        // Answers are used up in order, and a missing answer counts as "no".
        return Answers.isEmpty() ? false : Answers.takeFirst();
    }
    void Tell(const QString& text) override { Notices << text; }

    QString Clipboard;
    QString ClipboardAtLink;
    int Clears = 0;
    int Writes = 0;
    // The tests treat a result above 32 as the mail program having opened.
    int ShellResult = 42;
    QStringList Links;
    QStringList Questions;
    QList<bool> Answers;
    QStringList Notices;
};

void failingProcedure(const QString& description = QStringLiteral("Object variable not set"))
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("CmdSave_Click"));
    // Failure 91 at statement 7 of FrmMain.CmdSave_Click is the error every report test below
    // starts from.
    g(7, [&] { throw Failure(91, description); });
}

} // namespace

class TstVbwReport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        dialog_ = std::make_unique<ScriptedErrorDialog>(QList<int>{8}, 5);
        vbwProtector::ResetProtectorForTests();
        vbwProtector::SupportAddress = Address;
        vbwProtector::TraceProcedures = true;
        vbwProtector::StackReport = true;
        vbwProtector::SystemReport = true;
        vbwProtector::ScreenshotReport = true;
        vbwErrHandler::UserDescription = QStringLiteral("saving a contact");
        // A new script per test, with the factory installed again, so the fake component writes
        // into this test's script.
        script_ = std::make_shared<ComponentScript>();
        useComponent(true);
        // Assigning a fresh FakeDesktop clears the previous test's records while keeping the
        // address given to the dispatcher.
        desktop_ = FakeDesktop();
        vbwErrHandler::SetReportDesktop(&desktop_);
    }
    void cleanup()
    {
        // The dialog goes first, and the folder is removed only after the protector state that
        // names it has been reset.
        dialog_.reset();
        vbwErrHandler::ResetDispatcherForTests();
        vbwProtector::ResetProtectorForTests();
        folder_.reset();
    }

    // The component takes the message: the folder held every report file,
    // the mail carries the error and the archive, nothing else is asked, and
    // only the archive stays.
    void componentSendsTheReport()
    {
        failingProcedure();
        // One report for the failure and one after sending, the second flagged as sent.
        QCOMPARE(dialog_->Reports.size(), 2);
        QVERIFY(dialog_->Reports[1].ReportSent);

        const QString errorText = dialog_->Reports[0].ErrorText;
        // QMap keeps keys sorted, so the five report files are compared in alphabetical order.
        QCOMPARE(script_->Zipped.keys(), (QStringList{QStringLiteral("Error.txt"), QStringLiteral("Screenshot.bmp"),
                                                      QStringLiteral("Stack.txt"), QStringLiteral("System.txt"),
                                                      QStringLiteral("Version.txt")}));
        // The error text, a blank line, then the user's circumstances.
        QCOMPARE(script_->Zipped[QStringLiteral("Error.txt")],
                 (errorText + CrLf + CrLf + QStringLiteral("Circumstances:saving a contact") + CrLf).toUtf8());
        QCOMPARE(script_->Zipped[QStringLiteral("Stack.txt")], QByteArray("FrmMain.CmdSave_Click\r\n\r\n"));
        QCOMPARE(script_->Zipped[QStringLiteral("Version.txt")],
                 QByteArray("version of QtCore;QtGui;QtWidgets;QtSql;QtSvg;SQLite;libzip\r\n"));
        QCOMPARE(script_->Zipped[QStringLiteral("System.txt")], QByteArray("system\r\n"));
        QCOMPARE(script_->Zipped[QStringLiteral("Screenshot.bmp")], QByteArray("BMpicture"));

        const QString folder = folder_->Path() + QStringLiteral("/Error Report Files/");
        const QString archive = folder + Subject + QStringLiteral(".zip");
        QCOMPARE(vbwErrHandler::ReportFolder, folder);
        // The body carries the error, the circumstances and a note naming the archive; its 1023
        // bytes show as "0 Kb".
        QCOMPARE(script_->Sent,
                 (QStringList{Address, Subject,
                              errorText + CrLf + CrLf + QStringLiteral("Circumstances:saving a contact") + CrLf + CrLf
                                  + QStringLiteral("(Note to sender: the attached file is ") + archive
                                  + QStringLiteral(" - Size: 0 Kb)"),
                              archive}));
        QVERIFY(desktop_.Links.isEmpty());
        QVERIFY(desktop_.Questions.isEmpty());
        QCOMPARE(desktop_.Writes, 0);
        QCOMPARE(vbwErrHandler::ReportArchive, archive);
        // After sending, only the archive stays in the report folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{Subject + QStringLiteral(".zip")});
    }

    // A second report starts from an empty folder.
    void reportFolderIsMadeAfresh()
    {
        // An archive from an earlier report must be neither zipped again nor kept.
        QDir(folder_->Path()).mkpath(QStringLiteral("Error Report Files"));
        QFile old(folder_->File(QStringLiteral("Error Report Files/old report.zip")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        failingProcedure();
        QVERIFY(!script_->Zipped.contains(QStringLiteral("old report.zip")));
        QVERIFY(!old.exists());
    }

    // The component cannot send; the mail program opens the link.
    void linkWhenTheComponentCannotSend_data()
    {
        QTest::addColumn<int>("shellResult");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("instructions");
        QTest::addColumn<bool>("copied");
        QTest::newRow("sent by hand") << 42 << QList<bool>{true} << false << false;
        QTest::newRow("not sent, copy") << 42 << QList<bool>{false, true} << true << true;
        QTest::newRow("not sent, no copy") << 42 << QList<bool>{false, false} << true << false;
        // Result 2 is not above 32, so the "have you sent it" question is skipped and the copy
        // question comes straight away.
        QTest::newRow("no mail program, copy") << 2 << QList<bool>{true} << true << true;
    }
    void linkWhenTheComponentCannotSend()
    {
        QFETCH(int, shellResult);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, instructions);
        QFETCH(bool, copied);
        // Send fails, so the mailto link is used; 2047 bytes make "1 Kb".
        script_->SendResult = 1;
        script_->ArchiveBytes = 2047;
        desktop_.ShellResult = shellResult;
        desktop_.Answers = answers;
        failingProcedure();

        const QString archive = folder_->Path() + QStringLiteral("/Error Report Files/") + Subject + QStringLiteral(".zip");
        QCOMPARE(desktop_.Links, QStringList{QStringLiteral("mailto:") + Address + QStringLiteral("?subject=") + Subject
                                             + QStringLiteral("&body=(Please attach: ") + archive
                                             + QStringLiteral(" - Size: 1 Kb to this message.)")});
        const QString question =
            QStringLiteral("An email message should be displayed on your computer now, ready for sending.\r\n"
                           "Have you been able to attach the required file and send the message successfully ?");
        const QString instructionText =
            QStringLiteral("Impossible to send the error report automatically !\r\n\r\n"
                           "Please open your email messenger and send a message with the following parameters:\r\n"
                           "Address: ")
            + Address + CrLf + QStringLiteral("Subject: ") + Subject + CrLf
            + QStringLiteral("Message: Please open the attached file.\r\nAttached file: ") + archive
            + QStringLiteral(" (Size: 1 Kb)\r\n\r\nWould you like to copy this message to the clipboard ?\r\n");
        QStringList asked;
        if (shellResult > 32)
            asked << question;
        if (instructions)
            asked << instructionText;
        QCOMPARE(desktop_.Questions, asked);
        // A copy to the clipboard is expected as ten clears and ten writes; no copy means none at
        // all.
        QCOMPARE(desktop_.Writes, copied ? 10 : 0);
        QCOMPARE(desktop_.Clears, copied ? 10 : 0);
        QCOMPARE(desktop_.Clipboard, copied ? instructionText : QString());
        QCOMPARE(dialog_->Reports.size(), 2);
    }

    // Without an archive the sending step is abandoned as a whole, and the
    // report is not made: its files are kept for the user to send.
    void noArchiveKeepsTheFiles()
    {
        // Compression fails, so sending is abandoned: no mail, no link, no question and no archive
        // name.
        script_->ZipResult = 5;
        failingProcedure();
        QVERIFY(script_->Sent.isEmpty());
        QVERIFY(desktop_.Links.isEmpty());
        QVERIFY(desktop_.Questions.isEmpty());
        QVERIFY(vbwErrHandler::ReportArchive.isEmpty());
        QCOMPARE(dialog_->Reports.size(), 2);
        // The files are kept for the user, and the outcome says so.
        QCOMPARE(vbwErrHandler::LastReport, vbwErrHandler::ReportOutcome::FilesKept);
        QCOMPARE(QDir(vbwErrHandler::ReportFolder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Error.txt"), QStringLiteral("Screenshot.bmp"), QStringLiteral("Stack.txt"),
                              QStringLiteral("System.txt"), QStringLiteral("Version.txt")}));

        // The next report that is made says so again, and starts empty.
        script_->ZipResult = 0;
        // A later successful report starts from an empty folder and leaves only its archive.
        dialog_->Answers = {ActionCode::SendReport};
        failingProcedure();
        QCOMPARE(vbwErrHandler::LastReport, vbwErrHandler::ReportOutcome::Made);
        QCOMPARE(QDir(vbwErrHandler::ReportFolder).entryList(QDir::Files), QStringList{Subject + QStringLiteral(".zip")});
    }

    // The report folder cannot be made (a file stands in the way of the
    // program folder): nothing is written, sent or asked, and the report
    // says it was not made, with or without the component.
    void folderThatCannotBeMadeWritesNothing_data()
    {
        QTest::addColumn<bool>("component");
        QTest::newRow("component") << true;
        QTest::newRow("manual") << false;
    }
    void folderThatCannotBeMadeWritesNothing()
    {
        QFETCH(bool, component);
        useComponent(component);
        QFile blocker(folder_->File(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The program folder is set to a plain file, so no report folder can be made inside it.
        SetProgramFolderForTests(blocker.fileName());
        failingProcedure();
        QCOMPARE(vbwErrHandler::LastReport, vbwErrHandler::ReportOutcome::NothingWritten);
        QVERIFY(script_->Zipped.isEmpty());
        QVERIFY(script_->Sent.isEmpty());
        QCOMPARE(dialog_->Reports.size(), 2);
        // The file in the way must not be written to.
        QCOMPARE(readAll(blocker.fileName()), QByteArray());
    }

    // Whatever stands at the report folder's name and is not a plain folder
    // of this user's is replaced, never followed or emptied: the files it
    // leads to survive, and the report is written into a folder of its own.
    void reportFolderNotOursIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a folder") << QStringLiteral("link");
        QTest::newRow("link to a missing folder") << QStringLiteral("dangling");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("our folder, writable by others, holding a link") << QStringLiteral("shared");
        QTest::newRow("another user's folder") << QStringLiteral("theirs");
    }
    void reportFolderNotOursIsReplaced()
    {
        QFETCH(QString, kind);
        const QString name = folder_->File(QStringLiteral("Error Report Files"));
        const QString elsewhere = folder_->File(QStringLiteral("Documents"));
        QVERIFY(QDir().mkdir(elsewhere));
        QFile document(elsewhere + QStringLiteral("/letter.txt"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("keep me");
        document.close();
        if (kind == QLatin1String("link")) {
            // A link named like the report folder must be replaced, not followed into the
            // Documents folder.
            QVERIFY(QFile::link(elsewhere, name));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(folder_->File(QStringLiteral("gone")), name));
        } else if (kind == QLatin1String("file")) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(name));
            QVERIFY(QFile::link(document.fileName(), name + QStringLiteral("/Error.txt")));
            // Makes the folder writable by everyone, and it also holds a link to the kept document
            // under a report file's name.
            QVERIFY(::chmod(QFile::encodeName(name).constData(), 0777) == 0);
            // Giving the folder to another owner needs privilege, so the row is skipped otherwise.
            if (kind == QLatin1String("theirs") && ::chown(QFile::encodeName(name).constData(), 65534, 65534) != 0)
                QSKIP("only root can give a folder to another user");
        }

        failingProcedure();

        // The linked document and its folder must come through unchanged.
        QCOMPARE(readAll(document.fileName()), QByteArray("keep me"));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("letter.txt")});
        const QFileInfo made(name);
        // The report folder must end up a real directory owned by the effective user, with no
        // group or other write permission.
        QVERIFY(made.isDir() && !made.isSymLink());
        QCOMPARE(made.ownerId(), ::geteuid());
        QCOMPARE(QFile::permissions(name) & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        QVERIFY(script_->Zipped.contains(QStringLiteral("Error.txt")));
        QCOMPARE(vbwErrHandler::LastReport, vbwErrHandler::ReportOutcome::Made);
    }

    // Without the component the report text goes to the clipboard before the
    // link asks the user to paste it.
    void manualRoad_data()
    {
        QTest::addColumn<int>("shellResult");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("instructions");
        QTest::newRow("sent") << 42 << true << false;
        QTest::newRow("not sent") << 42 << false << true;
        QTest::newRow("no mail program") << 0 << true << true;
    }
    void manualRoad()
    {
        QFETCH(int, shellResult);
        QFETCH(bool, answer);
        QFETCH(bool, instructions);
        useComponent(false);
        desktop_.ShellResult = shellResult;
        desktop_.Answers = {answer};
        failingProcedure();

        const QString errorText = dialog_->Reports[0].ErrorText;
        // The clipboard report: the error, the circumstances, the stack, then an empty Variables
        // section.
        const QString report = QStringLiteral("Error:\r\n") + errorText + CrLf + CrLf
            + QStringLiteral("Circumstances:saving a contact") + CrLf + CrLf + QStringLiteral("Stack:\r\n")
            + QStringLiteral("FrmMain.CmdSave_Click\r\n\r\n") + CrLf + QStringLiteral("Variables:\r\n");
        QCOMPARE(desktop_.ClipboardAtLink, report);
        QCOMPARE(desktop_.Links, QStringList{QStringLiteral("mailto:") + Address + QStringLiteral("?subject=") + Subject
                                             + QStringLiteral("&body=Please paste the contents of the clipboard "
                                                              "below (Press CTRL+V):")});
        QCOMPARE(desktop_.Questions,
                 shellResult > 32 ? QStringList{QStringLiteral("Have you been able to send the message successfully ?")}
                                  : QStringList());
        if (instructions) {
            // When the user is told to send by hand, the report written first (10 writes) is
            // followed by the full instructions (10 more), which are what the clipboard ends up
            // holding.
            QCOMPARE(desktop_.Writes, 20);
            QCOMPARE(desktop_.Clipboard,
                     QStringLiteral("Please open your email messenger and send a message with the following "
                                    "parameters:\r\nAddress: ")
                         + Address + CrLf + QStringLiteral("Subject: ") + Subject + CrLf + QStringLiteral("Message: ")
                         + CrLf + report);
            QCOMPARE(desktop_.Notices,
                     QStringList{QStringLiteral("Impossible to send the error report automatically !\r\n\r\nPlease "
                                                "send the message manually.\r\nFull instructions have been copied to "
                                                "the clipboard.\r\nThank you.")});
        } else {
            QCOMPARE(desktop_.Writes, 10);
            QCOMPARE(desktop_.Clipboard, report);
            QVERIFY(desktop_.Notices.isEmpty());
        }
        // Without the component only the files it needs none for are written.
        QCOMPARE(QDir(vbwErrHandler::ReportFolder).entryList(QDir::Files), QStringList());
        QVERIFY(vbwErrHandler::ReportArchive.isEmpty());
    }

    // The trace log is copied into the report; a password in a connection
    // text shows nowhere, neither in the log nor in the report.
    void traceCopiedAndSecretsMasked()
    {
        vbwProtector::TraceLog = true;
        vbwProtector::LogFileName = folder_->File(QStringLiteral("vbwphonebook.log"));
        // A password in a plain connection text must be masked in the log while the rest of the
        // text stays.
        vbwProtector::vbwSendLog(QStringLiteral("Opening Provider=SQLite;Data Source=/a.db;Password=hunter2;X=1"));
        // A quoted password holding ';' must be masked as a whole, not cut at the semicolon.
        failingProcedure(QStringLiteral("Cannot open Provider=SQLite;Jet OLEDB:Database Password='se;cret'"));

        const QByteArray log = readAll(vbwProtector::LogFileName);
        QVERIFY(log.contains("Data Source=/a.db;Password=********;X=1"));
        QVERIFY(log.contains("FrmMain.CmdSave_Click"));
        // Trace.txt is the log followed by one CRLF.
        QCOMPARE(script_->Zipped[QStringLiteral("Trace.txt")], log + "\r\n");
        QVERIFY(script_->Zipped[QStringLiteral("Error.txt")].contains("Database Password=********"));
        // Neither secret value may appear in any file placed in the report.
        for (const QByteArray& content : script_->Zipped)
            QVERIFY(!content.contains("hunter2") && !content.contains("se;cret"));
        QVERIFY(!script_->Sent.value(2).contains(QStringLiteral("se;cret")));
    }

    // A FIFO in place of a file the report reads is read as empty, at once.
    void fifoReadsEmptyAtOnce()
    {
        const QString path = folder_->File(QStringLiteral("Error.txt"));
        const WatchedFifo fifo(path);
        QVERIFY(fifo.Made());
        // Opening a FIFO for reading blocks until a writer appears, so vbwReadFile must return an
        // empty string without waiting for one.
        QCOMPARE(vbwProtector::vbwReadFile(path), QString());
        QVERIFY(!fifo.Unblocked());
    }

    // A failure of the protection module while no procedure runs: the stack
    // is empty and the subject names the protection module's project.
    void protectorFailureHasAnEmptyStack()
    {
        {
            // A failure in the protection module itself, raised with no procedure frame open.
            Guard g(Guard::Protector{}, QStringLiteral("vbwInitializeProtector"));
            g(3, [] { throw Failure(5, QStringLiteral("Invalid procedure call")); });
        }
        QCOMPARE(script_->Zipped[QStringLiteral("Stack.txt")], QByteArray("{Empty}\r\n"));
        // The subject names a project other than the one in Subject.
        QCOMPARE(script_->Sent.value(1), QStringLiteral("Error report for سلام 2.9.314"));
    }

private:
    void useComponent(bool available)
    {
        // The factory runs when a report is made. Copying the shared_ptr into the lambda keeps
        // this test's script alive for the fake.
        if (available)
            vbwErrHandler::SetReportComponentFactory(
                [script = script_] { return std::make_unique<FakeComponent>(script); });
        else
            vbwErrHandler::SetReportComponentFactory([] { return std::unique_ptr<ReportComponent>(); });
    }

    // Held by pointer so cleanup can destroy it at a chosen point and init can make a new one.
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<ScriptedErrorDialog> dialog_;
    std::shared_ptr<ComponentScript> script_;
    FakeDesktop desktop_;
};

QTEST_GUILESS_MAIN(TstVbwReport)
#include "tst_vbwReport.moc"
