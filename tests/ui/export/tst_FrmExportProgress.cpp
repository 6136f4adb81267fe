#include "CsvReader.h"
#include "ErrorDialogFixture.h"
#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"

#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "ui/common/FileDialog.h"
#include "ui/export/ExportContacts.h"
#include "ui/export/FrmExportProgress.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The export link's progress window: a job held on its thread stands for an
// export that takes long.
class TstFrmExportProgress : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        gate_.tryAcquire(gate_.available());
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        errors_.Start();
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), *db_), QStringLiteral("علي"), QString(), {}, *db_);
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *db_), QStringLiteral("بابک"), QString(), {}, *db_);
        path_ = folder_->File(QStringLiteral("Export.txt"));
        FileDialog::SetResponder([this](const FileDialog::Request&) { return FileDialog::Choice{path_}; });
        shown_ = 0;
        FrmExportProgress::SetWatcher([this](FrmExportProgress* progress) {
            ++shown_;
            if (whenShown_)
                QTimer::singleShot(0, progress, [this, progress] { whenShown_(progress); });
        });
    }
    void cleanup()
    {
        gate_.release(10);
        FrmExportProgress::SetJobStarting({});
        FrmExportProgress::SetWatcher({});
        FileDialog::SetResponder({});
        whenShown_ = {};
        errors_.End();
        db_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(errors_);
    }

    // A quick export shows no window.
    void aQuickExportShowsNoWindow()
    {
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ExportContacts(nullptr, ContactExport::AllCategories, *db_);
        QCOMPARE(shown_, 0);
        QCOMPARE(ReadCsv(path_).size(), 3);
    }

    // A long export shows the window, right to left with its Persian texts
    // and accessible names, while the window thread answers events; the file
    // is written when the job ends, and the window goes by itself.
    void aLongExportShowsProgress()
    {
        holdJobs();
        QString title;
        QString status;
        QString barName;
        QString cancelName;
        bool rightToLeft = false;
        bool visible = false;
        whenShown_ = [&](FrmExportProgress* progress) {
            title = progress->windowTitle() + '|' + progress->accessibleName();
            status = progress->findChild<QLabel*>(QStringLiteral("LblStatus"))->accessibleName();
            barName = progress->findChild<QProgressBar*>(QStringLiteral("PrgExport"))->accessibleName();
            const auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"));
            cancelName = cancel->text() + '|' + cancel->accessibleName();
            rightToLeft = progress->layoutDirection() == Qt::RightToLeft;
            visible = progress->isVisible();
            gate_.release();
        };
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ExportContacts(nullptr, ContactExport::AllCategories, *db_);
        QCOMPARE(shown_, 1);
        QVERIFY(visible);
        QVERIFY(rightToLeft);
        QCOMPARE(title, QStringLiteral("صادر کردن اطلاعات|صادر کردن اطلاعات"));
        QCOMPARE(status, QStringLiteral("در حال صادر کردن اطلاعات ..."));
        QCOMPARE(barName, QStringLiteral("پيشرفت صادر کردن"));
        QCOMPARE(cancelName, QStringLiteral("انصراف|انصراف"));
        const QList<QStringList> records = ReadCsv(path_);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[1].value(1), QStringLiteral("بابک"));
        QCOMPARE(records[2].value(1), QStringLiteral("علي"));
    }

    // Cancel, or Esc, stops the export: the earlier file stays as it was and
    // nothing is left beside it; the window says it is stopping and goes.
    void cancelKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelKeepsTheOldFile()
    {
        QFETCH(bool, escape);
        {
            QFile old(path_);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old export");
        }
        holdJobs();
        QString status;
        bool cancelEnabled = true;
        whenShown_ = [&](FrmExportProgress* progress) {
            auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"));
            if (escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                QTest::mouseClick(cancel, Qt::LeftButton);
            status = progress->findChild<QLabel*>(QStringLiteral("LblStatus"))->accessibleName();
            cancelEnabled = cancel->isEnabled();
            gate_.release();
        };
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ExportContacts(nullptr, QStringLiteral("دوستان"), *db_);
        QCOMPARE(shown_, 1);
        QCOMPARE(status, QStringLiteral("در حال انصراف ..."));
        QVERIFY(!cancelEnabled);
        QCOMPARE(readAll(path_), QByteArray("the old export"));
        QCOMPARE(QDir(folder_->Path()).entryList(QDir::Files), QStringList{QStringLiteral("Export.txt")});
    }

    // A file that cannot be written ends the window and is reported, with
    // its path, to the export's guard.
    void aFailureReachesTheGuard()
    {
        path_ = folder_->File(QStringLiteral("missing/Export.txt"));
        holdJobs();
        whenShown_ = [&](FrmExportProgress*) { gate_.release(); };
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ExportContacts(nullptr, ContactExport::AllCategories, *db_);
        QCOMPARE(shown_, 1);
        QCOMPARE(errors_->Reports.size(), 1);
        const ReportedFailure failure = errors_->Reports.takeFirst();
        QCOMPARE(failure.Number, 75);
        QCOMPARE(failure.Procedure, QStringLiteral("LstExport(Sub)"));
        QVERIFY2(failure.Description.contains(path_), qPrintable(failure.Description));
    }

private:
    // Every job waits on its thread until the test lets it go (or ten
    // seconds pass, so that a failing test ends).
    void holdJobs()
    {
        FrmExportProgress::SetJobStarting([this] { gate_.tryAcquire(1, 10000); });
    }

    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    ErrorDialogFixture errors_;
    QString path_;
    int shown_ = 0;
    std::function<void(FrmExportProgress*)> whenShown_;
    QSemaphore gate_;
};

QTEST_MAIN(TstFrmExportProgress)
#include "tst_FrmExportProgress.moc"
