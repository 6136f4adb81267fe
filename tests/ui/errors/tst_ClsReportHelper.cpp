/*
 * Tests the error report helper end to end. A guarded procedure that throws drives the error
 * handler, whose scripted dialog picks SendReport; the handler then builds a zip of report files
 * and hands it to xdg-email. init puts a fake xdg-email shell script first on PATH. The script
 * records its arguments NUL-separated and copies the attachment, so subject, body, attachment,
 * address and archive contents can all be checked. startReport must run before failingProcedure in
 * each test: it resets the protector, turns on the stack, system and screenshot reports, and makes
 * the handler build a ClsReportHelper. LinkDesktop records any link the handler would open, which
 * shows whether it fell back to a mailto link.
 */
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"
#include "errors/vbwReport.h"
#include "ui/errors/ClsReportHelper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// The subject also names the archive, as subject plus ".zip" in the report folder.
const QString Subject = QStringLiteral("Error report for KelvadZaduzIrav 2.9.314");
const QString Address = QStringLiteral("support@kelvad.example");

// An xdg-email that keeps its arguments (NUL-separated) and a copy of the
// attachment, and exits with $FAKE_MAIL_EXIT.
const QByteArray FakeMailProgram = "#!/bin/sh\n"
                                   "printf '%s\\0' \"$@\" > \"$FAKE_MAIL_LOG\"\n"
                                   "while [ $# -gt 0 ]; do\n"
                                   "  [ \"$1\" = --attach ] && cp \"$2\" \"$FAKE_MAIL_COPY\"\n"
                                   "  shift\n"
                                   "done\n"
                                   "exit \"${FAKE_MAIL_EXIT:-0}\"\n";

// The files of a zip archive and their contents, read with libzip.
QMap<QString, QByteArray> unzip(const QString& path)
{
    QMap<QString, QByteArray> files;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // A missing or unreadable archive yields an empty map, which the comparison of file names then
    // reports.
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer is sized from the entry's uncompressed size, so one zip_fread reads the whole
        // entry.
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        files.insert(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return files;
}

// The error dialog with a window in front of it.
class DialogInFrontOf : public ScriptedErrorDialog
{
public:
    DialogInFrontOf(QWidget* window) : ScriptedErrorDialog({ActionCode::SendReport}, ActionCode::Skip), window_(window) {}
    // Makes the shown window the foreground one, which the screenshot size check depends on.
    QObject* ForegroundWindow() const override { return window_; }

private:
    QWidget* window_;
};

class LinkDesktop : public ReportDesktop
{
public:
    void BringToFront(QObject*) override {}
    void ClearClipboard() override {}
    void SetClipboardText(const QString&) override {}
    // Records each link instead of opening it; the failure tests count these records.
    int ShellOpen(const QString& link) override
    {
        Links << link;
        return 42;
    }
    // Every question the handler asks is answered yes.
    bool AskYesNo(const QString&) override { return true; }
    void Tell(const QString&) override {}
    QStringList Links;
};

} // namespace

class TstClsReportHelper : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // bin_ lives as long as the test object, so init rewrites the script and removes earlier
        // outputs to keep one test's arguments or sent.zip from satisfying the next.
        QVERIFY(bin_.isValid());
        QFile program(bin_.filePath(QStringLiteral("xdg-email")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(FakeMailProgram);
        program.close();
        // The owner execute bit lets the script be run when it is found on PATH.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepending the folder makes the fake script come before any other xdg-email.
        qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + originalPath_);
        qputenv("FAKE_MAIL_LOG", QFile::encodeName(bin_.filePath(QStringLiteral("arguments"))));
        qputenv("FAKE_MAIL_COPY", QFile::encodeName(bin_.filePath(QStringLiteral("sent.zip"))));
        // Unset, so the script exits with 0 unless a test sets a status.
        qunsetenv("FAKE_MAIL_EXIT");
        QFile::remove(bin_.filePath(QStringLiteral("arguments")));
        QFile::remove(bin_.filePath(QStringLiteral("sent.zip")));
    }
    // Restores PATH, which the "no xdg-email" case replaces entirely.
    void cleanup() { qputenv("PATH", originalPath_); }

    // The whole report with the real component: an archive of every report
    // file handed to xdg-email, addressed to the maker.
    void reportReachesTheMailProgram()
    {
        const TestFolder folder;
        QLabel window(QStringLiteral("پنجره اصلي"));
        window.resize(200, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogInFrontOf dialog(&window);
        startReport();
        LinkDesktop desktop;
        vbwErrHandler::SetReportDesktop(&desktop);
        vbwErrHandler::UserDescription = QStringLiteral("ذخيره يک نام");

        // Guard catches the throw, so the whole report is made and sent within this call, and
        // everything after it only inspects the results.
        failingProcedure();

        const QString archive = folder.Path() + QStringLiteral("/Error Report Files/") + Subject + QStringLiteral(".zip");
        QFile arguments(bin_.filePath(QStringLiteral("arguments")));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QList<QByteArray> sent = arguments.readAll().split('\0');
        // Seven arguments, each ended by a NUL, split into eight pieces, the last one empty.
        QCOMPARE(sent.size(), 8);
        QCOMPARE(sent[0], QByteArray("--subject"));
        QCOMPARE(QString::fromUtf8(sent[1]), Subject);
        QCOMPARE(sent[2], QByteArray("--body"));
        QVERIFY(QString::fromUtf8(sent[3]).startsWith(dialog.Reports[0].ErrorText + QStringLiteral("\r\n\r\nCircumstances:ذخيره يک نام\r\n")));
        // The size is in whole kilobytes by integer division, so a 3000-byte archive shows as 2.
        QVERIFY(QString::fromUtf8(sent[3]).endsWith(QStringLiteral("(Note to sender: the attached file is ") + archive
                                                   + QStringLiteral(" - Size: %1 Kb)").arg(QFileInfo(archive).size() / 1024)));
        QCOMPARE(sent[4], QByteArray("--attach"));
        QCOMPARE(QString::fromUtf8(sent[5]), archive);
        QCOMPARE(QString::fromUtf8(sent[6]), Address);
        // A successful hand-off opens no link.
        QVERIFY(desktop.Links.isEmpty());

        const QMap<QString, QByteArray> files = unzip(bin_.filePath(QStringLiteral("sent.zip")));
        // QMap keys come out sorted, so this list is alphabetical rather than in archive order.
        QCOMPARE(files.keys(), (QStringList{QStringLiteral("Error.txt"), QStringLiteral("Screenshot.bmp"),
                                            QStringLiteral("Stack.txt"), QStringLiteral("System.txt"),
                                            QStringLiteral("Version.txt")}));
        QCOMPARE(files[QStringLiteral("Error.txt")],
                 (dialog.Reports[0].ErrorText + QStringLiteral("\r\n\r\nCircumstances:ذخيره يک نام\r\n")).toUtf8());
        QCOMPARE(files[QStringLiteral("Stack.txt")], QByteArray("FrmMain.CmdSave_Click\r\n\r\n"));
        const QString version = QString::fromUtf8(files[QStringLiteral("Version.txt")]);
        for (const QString& part : {QStringLiteral("2.9.314"), QStringLiteral("Qt: ") + QLatin1String(qVersion()),
                                    QStringLiteral("SQLite: 3."), QStringLiteral("libzip: "), QStringLiteral("Build: ")})
            QVERIFY2(version.contains(part), qPrintable(version));
        const QString system = QString::fromUtf8(files[QStringLiteral("System.txt")]);
        for (const char* part : {"Operating system: ", "Kernel: linux", "Processor: ", "Memory: ", "Screen: ", "Locale: "})
            QVERIFY2(system.contains(QLatin1String(part)), qPrintable(system));
        const QByteArray picture = files[QStringLiteral("Screenshot.bmp")];
        QVERIFY(picture.startsWith("BM"));
        // The image is in device pixels, so a 200 by 80 window at ratio 2 gives 400 by 160.
        QCOMPARE(QImage::fromData(picture, "BMP").size(), window.size() * window.devicePixelRatio());

        QCOMPARE(vbwErrHandler::ReportArchive, archive);
        // The archive stays in the report folder as its only file.
        QCOMPARE(QDir(folder.Path() + QStringLiteral("/Error Report Files")).entryList(QDir::Files),
                 QStringList{Subject + QStringLiteral(".zip")});
    }

    // A mail hand-off that fails, or no xdg-email at all, opens the mail link.
    void failedHandOffOpensTheLink_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("xdg-email fails") << true;
        QTest::newRow("no xdg-email") << false;
    }
    void failedHandOffOpensTheLink()
    {
        QFETCH(bool, installed);
        // Any nonzero exit status from the script counts as a failed hand-off.
        if (installed)
            qputenv("FAKE_MAIL_EXIT", "3");
        else
            qputenv("PATH", QFile::encodeName(bin_.filePath(QStringLiteral("empty"))));
        const TestFolder folder;
        ScriptedErrorDialog dialog({ActionCode::SendReport}, ActionCode::Skip);
        startReport();
        LinkDesktop desktop;
        vbwErrHandler::SetReportDesktop(&desktop);
        failingProcedure();
        QCOMPARE(desktop.Links.size(), 1);
        // Only the start of the link is checked: mailto, the support address and the subject.
        QVERIFY(desktop.Links[0].startsWith(QStringLiteral("mailto:") + Address + QStringLiteral("?subject=") + Subject));
    }

    // No archive is made of a missing or empty folder, and that is a failure.
    void zipWithoutFilesFails()
    {
        QTemporaryDir folder;
        ClsReportHelper helper;
        // A nonzero result means failure, both for a folder that does not exist and for an
        // existing folder with no files.
        QVERIFY(helper.ZipDirectory(folder.path() + QStringLiteral("/missing"), QStringLiteral("a.zip")) != 0);
        QVERIFY(helper.ZipDirectory(folder.path(), QStringLiteral("a.zip")) != 0);
    }

private:
    static void startReport()
    {
        vbwProtector::ResetProtectorForTests();
        vbwProtector::SupportAddress = Address;
        vbwProtector::TraceProcedures = true;
        vbwProtector::StackReport = true;
        vbwProtector::SystemReport = true;
        vbwProtector::ScreenshotReport = true;
        // The factory makes a fresh helper each time the handler asks for one.
        vbwErrHandler::SetReportComponentFactory([] { return std::make_unique<ClsReportHelper>(); });
    }

    static void failingProcedure()
    {
        // The module and procedure names given here become the "FrmMain.CmdSave_Click" line that
        // Stack.txt must hold.
        Guard g(QStringLiteral("FrmMain"), QStringLiteral("CmdSave_Click"));
        g(7, [] { throw Failure(91, QStringLiteral("Object variable not set")); });
    }

    QTemporaryDir bin_;
    // Read when the test object is built, before any init has changed PATH.
    const QByteArray originalPath_ = qgetenv("PATH");
};

QTEST_MAIN(TstClsReportHelper)
#include "tst_ClsReportHelper.moc"
