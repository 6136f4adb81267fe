#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"

#include "base/ProgramFolder.h"
#include "data/ClsDataBase.h"
#include "data/Settings.h"
#include "ui/print/FrmPrintProgress.h"
#include "ui/print/PrintPhoneList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The text of the PDF as pdftotext reads it, in reading order: its shaped
// Arabic letters (presentation forms) back to letters, without the
// direction marks it adds.
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                  QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{200E}\\x{200F}]")));
    return text;
}

} // namespace

class TstPrintPhoneList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
            QSKIP("pdftotext (poppler-utils) is not installed");
    }
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        SetProgramFolderForTests(folder_->Path());
        db_ = folder_->OpenShippedDatabase();
        errors_ = std::make_unique<ScriptedErrorDialog>();
        pdf_ = folder_->File(QStringLiteral("list.pdf"));
        PrintPhoneListDialogs::SetPrintDialog([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf_);
            return true;
        });
    }
    void cleanup()
    {
        PrintPhoneListDialogs::SetPrintDialog({});
        PrintPhoneListDialogs::SetProgressWatcher({});
        const QString unexpected = errors_->Unexpected();
        errors_.reset();
        db_.reset();
        SetProgramFolderForTests({});
        folder_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // Names in Persian alphabetical order, every active field with its title,
    // the company at the top, page numbers in Persian digits.
    void printsNamesInOrderWithTheirFields()
    {
        Settings::program().setCompanyName(QStringLiteral("شرکت نمونه"));
        ClsDataBase data;
        const qint64 friends = data.GetCatID(QStringLiteral("دوستان"), *db_);
        data.AddContact(friends, QStringLiteral("يوسف کاظمي"), {}, {{1, "0217001"}, {4, "y@k.ir"}}, *db_);
        data.AddContact(friends, QStringLiteral("پروين اعتصامي"), {}, {{2, "09121"}, {6, "hidden7"}}, *db_);
        data.AddContact(friends, QStringLiteral("بهرام"), {}, {{3, QStringLiteral("تهران، خيابان ولي عصر")}}, *db_);
        data.AddContact(friends, QStringLiteral("آرش"), {}, {{5, "0215"}}, *db_);
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *db_), QStringLiteral("ديگري"), {}, {}, *db_);

        ScriptedMsgBox boxes;
        PrintPhoneList(nullptr, QStringLiteral("دوستان"), *db_);
        QVERIFY(boxes.Asked.isEmpty());
        const QString text = pdfText(pdf_);
        const QStringList names{QStringLiteral("آرش"), QStringLiteral("بهرام"), QStringLiteral("پروين اعتصامي"),
                                QStringLiteral("يوسف کاظمي")};
        qsizetype at = 0;
        for (const QString& name : names) {
            const qsizetype found = text.indexOf(name, at);
            QVERIFY2(found >= 0, qPrintable(name + QStringLiteral(" not in order in:\n") + text));
            at = found;
        }
        for (const char* value : {"0217001", "y@k.ir", "09121", "0215"})
            QVERIFY2(text.contains(QLatin1String(value)), value);
        QVERIFY(text.contains(QStringLiteral("تهران")) && text.contains(QStringLiteral("خيابان ولي عصر")));
        for (const char* title : {"تلفن", "موبايل", "آدرس", "ايميل", "فکس"})
            QVERIFY2(text.contains(QString::fromUtf8(title)), title);
        QVERIFY(!text.contains(QLatin1String("hidden7"))); // an inactive field is not printed
        QVERIFY(!text.contains(QStringLiteral("ديگري")));
        QVERIFY(text.contains(QStringLiteral("شرکت نمونه")));
        QVERIFY(text.contains(QStringLiteral("صفحه ۱")));
    }

    // 10,000 contacts: the window is painted a part at a time, with the
    // progress shown, and every page ends whole; Cancel stops the job and
    // leaves no file.
    void printsManyAndCancels()
    {
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *db_);
        db_->Execute("BEGIN");
        for (int i = 0; i < 10000; ++i)
            data.AddContact(family, QStringLiteral("مخاطب %1").arg(i, 5, 10, QLatin1Char('0')), {},
                            {{1, QStringLiteral("021%1").arg(i)}, {2, QStringLiteral("0912%1").arg(i)}}, *db_);
        db_->Execute("COMMIT");

        int ticks = 0;
        int pages = 0;
        PrintPhoneListDialogs::SetProgressWatcher([&](FrmPrintProgress* progress) {
            QVERIFY(progress->findChild<QProgressBar*>(QStringLiteral("PrgPrint")));
            connect(progress, &FrmPrintProgress::Progressed, progress, [&] { ++ticks; });
            connect(progress, &QDialog::finished, progress, [&, progress] { pages = progress->Pages(); });
        });
        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        QVERIFY(QFile::exists(pdf_));
        const QString text = pdfText(pdf_);
        QVERIFY(text.contains(QStringLiteral("مخاطب 09999")));
        QVERIFY(text.contains(QLatin1String("09129999")));
        QVERIFY(text.contains(QStringLiteral("صفحه ") + QString(QChar(0x06F1)) + QChar(0x06F0)));
        QVERIFY(pages > 50);
        QFile::remove(pdf_);

        int done = -1;
        PrintPhoneListDialogs::SetProgressWatcher([&](FrmPrintProgress* progress) {
            connect(progress, &FrmPrintProgress::Progressed, progress, [&, progress](int painted) {
                if (done < 0) {
                    done = painted;
                    progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
                }
            });
        });
        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY(done > 0 && done < 10000);
        QVERIFY(!QFile::exists(pdf_));
    }

    // A PDF chosen over a symbolic link replaces the link, and the file it
    // points to stays as it was; a print cancelled keeps the file it would
    // have replaced, and leaves nothing beside it.
    void aPdfReplacesALinkAndACancelKeepsTheOldFile()
    {
        ClsDataBase data;
        const qint64 family = data.GetCatID(QStringLiteral("خانواده"), *db_);
        db_->Execute("BEGIN");
        for (int i = 0; i < 400; ++i)
            data.AddContact(family, QStringLiteral("مخاطب %1").arg(i), {}, {{1, QStringLiteral("021%1").arg(i)}}, *db_);
        db_->Execute("COMMIT");
        const QString victim = folder_->File(QStringLiteral("important.conf"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the victim's settings");
        }
        QVERIFY(QFile::link(victim, pdf_));
        const auto contents = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QCOMPARE(contents(victim), QByteArray("the victim's settings"));
        QVERIFY(!QFileInfo(pdf_).isSymLink());
        const QByteArray printed = contents(pdf_);
        QVERIFY(printed.startsWith("%PDF"));

        bool cancelled = false;
        PrintPhoneListDialogs::SetProgressWatcher([&](FrmPrintProgress* progress) {
            connect(progress, &FrmPrintProgress::Progressed, progress, [&, progress] {
                if (!cancelled) {
                    cancelled = true;
                    progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
                }
            });
        });
        PrintPhoneList(nullptr, QStringLiteral("همه"), *db_);
        QVERIFY(cancelled);
        QCOMPARE(contents(pdf_), printed);
        QCOMPARE(QDir(folder_->Path()).entryList({QStringLiteral("list.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("list.pdf")});
    }

private:
    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    std::unique_ptr<ScriptedErrorDialog> errors_;
    QString pdf_;
};

QTEST_MAIN(TstPrintPhoneList)
#include "tst_PrintPhoneList.moc"
