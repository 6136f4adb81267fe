/*
 * Tests ExportContacts: its confirmation box, then the save dialog through FileDialog, then the
 * CSV written to the chosen path. init gives each test a fresh folder and the shipped database.
 * The FileDialog responder counts its calls in asked_ and returns chosen_, so a test sets chosen_
 * before exporting, and an empty chosen_ acts as a cancelled dialog. ScriptedMsgBox answers boxes
 * in order and records each request in Asked. cleanup undoes init in reverse and checks that the
 * error dialog fixture saw no unexpected error.
 */
#include "CsvReader.h"
#include "ErrorDialogFixture.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"

#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "ui/common/FileDialog.h"
#include "ui/export/ExportContacts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TstExportContacts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        dialog_.Start();
        asked_ = 0;
        FileDialog::SetResponder([this](const FileDialog::Request&) {
            ++asked_;
            return FileDialog::Choice{chosen_};
        });
    }
    void cleanup()
    {
        // Clearing the responder comes first, so that nothing left from this test answers a later
        // file dialog.
        FileDialog::SetResponder({});
        dialog_.End();
        // db_ is reset before folder_, so the connection is released before its folder goes.
        db_.reset();
        folder_.reset();
        // The check runs after End, once the fixture has stopped collecting.
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // The question carries the application title and is right-aligned but
    // read left to right; Yes and a chosen file export the category given,
    // and nothing is shown afterwards.
    void yesAndAFileExportTheCategory()
    {
        ClsDataBase data;
        data.AddContact(data.GetCatID(QStringLiteral("دوستان"), *db_), QStringLiteral("علي"), QString(), {}, *db_);
        // The two contacts go into different categories, so exporting one category proves that the
        // filter works.
        data.AddContact(data.GetCatID(QStringLiteral("خانواده"), *db_), QStringLiteral("مريم"), QString(), {}, *db_);
        chosen_ = folder_->File(QStringLiteral("دفترچه.txt"));
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ExportContacts(nullptr, QStringLiteral("دوستان"), *db_);

        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("آيا براي صادر کردن اطلاعات مطمئن مي باشيد ؟ ")});
        QCOMPARE(boxes.Asked[0].title, QStringLiteral("دفترچه تلفن کلواد - رايگان"));
        QCOMPARE(boxes.Asked[0].buttons, MsgBox::Buttons::YesNo);
        QCOMPARE(boxes.Asked[0].icon, MsgBox::Icon::Question);
        // The box is not mirrored, but its text is right-aligned.
        QVERIFY(!boxes.Asked[0].rightToLeft);
        QCOMPARE(boxes.Asked[0].textAlign, MsgBox::TextAlign::Right);
        const auto box = MsgBox::Build(boxes.Asked[0]);
        QCOMPARE(box->layoutDirection(), Qt::LeftToRight);
        // AlignAbsolute keeps the right alignment from being mirrored by Qt's layout direction.
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight | Qt::AlignAbsolute);
        const QList<QStringList> records = ReadCsv(chosen_);
        // There are two records: the header row and the one contact in the chosen category.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1].value(1), QStringLiteral("علي"));
    }

    // No, or a cancelled dialog, writes nothing.
    void noOrCancelWritesNothing()
    {
        {
            ScriptedMsgBox boxes({MsgBox::Answer::No});
            chosen_ = folder_->File(QStringLiteral("Export.txt"));
            ExportContacts(nullptr, ContactExport::AllCategories, *db_);
            // No ends the export before the save dialog is asked.
            QCOMPARE(asked_, 0);
        }
        {
            ScriptedMsgBox boxes({MsgBox::Answer::Yes});
            // An empty choice is a cancelled dialog: it is asked once, and no file is written.
            chosen_.clear();
            ExportContacts(nullptr, ContactExport::AllCategories, *db_);
            QCOMPARE(asked_, 1);
        }
        QCOMPARE(QDir(folder_->Path()).entryList(QDir::Files), QStringList());
    }

    // A symbolic link chosen in the save dialog: the user is told that the
    // file takes the link's place and that what it points to stays as it
    // was. No writes nothing; Yes replaces the link, never its target.
    void aLinkChosenIsNamedAndReplaced()
    {
        const QString victim = folder_->File(QStringLiteral("important.conf"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the victim's settings");
        }
        chosen_ = folder_->File(QStringLiteral("Export.txt"));
        QVERIFY(QFile::link(victim, chosen_));
        {
            // Yes confirms the export and No refuses the link warning, so the link is left as it
            // was.
            ScriptedMsgBox boxes({MsgBox::Answer::Yes, MsgBox::Answer::No});
            ExportContacts(nullptr, ContactExport::AllCategories, *db_);
            QCOMPARE(boxes.Asked.size(), 2);
            QVERIFY2(boxes.Asked[1].text.contains(victim), qPrintable(boxes.Asked[1].text));
            QCOMPARE(boxes.Asked[1].buttons, MsgBox::Buttons::YesNo);
            QVERIFY(QFileInfo(chosen_).isSymLink());
        }
        {
            // Answering Yes to both replaces the link with a plain file.
            ScriptedMsgBox boxes({MsgBox::Answer::Yes, MsgBox::Answer::Yes});
            ExportContacts(nullptr, ContactExport::AllCategories, *db_);
            QCOMPARE(boxes.Asked.size(), 2);
        }
        QVERIFY(!QFileInfo(chosen_).isSymLink());
        // The new file's first row is the CSV header, whose second column is "Name".
        QCOMPARE(ReadCsv(chosen_).value(0).value(1), QStringLiteral("Name"));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the victim's settings"));
    }

    // The save dialog proposes Export.txt among text files.
    void saveDialogProposesExportTxt()
    {
        // Without a responder the real QFileDialog opens. The zero-delay timer runs inside its
        // modal loop, reads its settings and rejects it.
        FileDialog::SetResponder({});
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        QString title;
        QStringList filters;
        QStringList proposed;
        bool saving = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            proposed = dialog->selectedFiles();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            dialog->reject();
        });
        ExportContacts(nullptr, ContactExport::AllCategories, *db_);
        QCOMPARE(title, QStringLiteral("مسير فايل صادر شده"));
        QCOMPARE(filters, QStringList{QStringLiteral("Text files (*.txt)")});
        QCOMPARE(proposed.size(), 1);
        QCOMPARE(QFileInfo(proposed[0]).fileName(), QStringLiteral("Export.txt"));
        QVERIFY(saving);
    }

private:
    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    ErrorDialogFixture dialog_;
    // The path the FileDialog responder returns; empty stands for a cancelled dialog.
    QString chosen_;
    // This counts how many times the save dialog was asked in one test; init sets it back to zero.
    int asked_ = 0;
};

QTEST_MAIN(TstExportContacts)
#include "tst_ExportContacts.moc"
