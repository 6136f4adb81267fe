#include "ui/datalink/FrmDataLink.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TstFrmDataLink : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString shippedCopy()
    {
        const QString path = dir_.filePath(QStringLiteral("دفترچه من.db"));
        if (!QFileInfo::exists(path))
            QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), path);
        return path;
    }

    QString otherDatabase()
    {
        const QString path = dir_.filePath(QStringLiteral("other.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tblPhones (ID INTEGER)"));
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tblCategory (ID INTEGER)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return path;
    }

    QString textFile()
    {
        const QString path = dir_.filePath(QStringLiteral("notes.db"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
        return path;
    }

    static QByteArray digest(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static void choose(FrmDataLink& dialog, const QString& path)
    {
        dialog.findChild<QLineEdit*>(QStringLiteral("TxtFile"))->setText(path);
    }

    static QPushButton* okButton(FrmDataLink& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }

private slots:
    void showsTheConnectionTextOfTheChosenFile()
    {
        FrmDataLink dialog;
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
        QVERIFY(!okButton(dialog)->isEnabled());
        QCOMPARE(dialog.ConnectionText(), QString());

        const QString path = shippedCopy();
        choose(dialog, QStringLiteral("  ") + path + QStringLiteral(" "));
        const QString expected =
            QStringLiteral("Provider=SQLite;Data Source=") + path + QStringLiteral(";Persist Security Info=False");
        QCOMPARE(dialog.ConnectionText(), expected);
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("TxtConnection"))->text(), expected);
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("TxtConnection"))->isReadOnly());
        QVERIFY(okButton(dialog)->isEnabled());
    }

    void everyControlHasAnAccessibleName()
    {
        FrmDataLink dialog;
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (widget->inherits("QLineEdit") || widget->inherits("QAbstractButton") || widget->inherits("QLabel"))
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    void testSaysWhetherTheFileIsAPhoneBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("phone book") << "shipped" << QStringLiteral("اتصال برقرار شد: اين بانک يک دفترچه تلفن است.");
        QTest::newRow("another database")
            << "other" << QStringLiteral("اتصال برقرار شد، ولي اين بانک دفترچه تلفن نيست.");
        QTest::newRow("not a database") << "text" << QStringLiteral("اين فايل بانک اطلاعات نيست.");
        QTest::newRow("missing file") << "missing" << QStringLiteral("فايل بانک پيدا نشد.");
    }
    void testSaysWhetherTheFileIsAPhoneBook()
    {
        QFETCH(QString, kind);
        QFETCH(QString, verdict);
        const QString path = kind == u"shipped" ? shippedCopy()
            : kind == u"other"                 ? otherDatabase()
            : kind == u"text"                  ? textFile()
                                               : dir_.filePath(QStringLiteral("gone.db"));
        const QByteArray before = digest(path);
        FrmDataLink dialog;
        choose(dialog, path);
        dialog.findChild<QPushButton*>(QStringLiteral("CmdTest"))->click();
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LblResult"))->text(), verdict);
        // The test only reads: the file is as it was, and none is made.
        QCOMPARE(digest(path), before);
        QCOMPARE(QFileInfo::exists(path), kind != u"missing");
        QCOMPARE(QDir(dir_.path()).entryList(QStringList{QStringLiteral("*-journal")}, QDir::Files), QStringList());
    }

    // Ok confirms only a phone book: any other file is explained and the
    // dialog stays open for another choice.
    void okConfirmsOnlyAPhoneBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("phone book") << "shipped" << true << QString();
        QTest::newRow("another database")
            << "other" << false << QStringLiteral("اتصال برقرار شد، ولي اين بانک دفترچه تلفن نيست.");
        QTest::newRow("not a database") << "text" << false << QStringLiteral("اين فايل بانک اطلاعات نيست.");
        QTest::newRow("missing file") << "missing" << false << QStringLiteral("فايل بانک پيدا نشد.");
    }
    void okConfirmsOnlyAPhoneBook()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, verdict);
        const QString path = kind == u"shipped" ? shippedCopy()
            : kind == u"other"                 ? otherDatabase()
            : kind == u"text"                  ? textFile()
                                               : dir_.filePath(QStringLiteral("gone.db"));
        FrmDataLink dialog;
        dialog.show();
        choose(dialog, path);
        okButton(dialog)->click();
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LblResult"))->text(), verdict);
    }

    void promptYieldsTheTextOnOkAndNothingOnCancel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void promptYieldsTheTextOnOkAndNothingOnCancel()
    {
        QFETCH(bool, accept);
        const QString path = shippedCopy();
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<FrmDataLink*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            choose(*dialog, path);
            if (accept)
                okButton(*dialog)->click();
            else
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        const QString text = FrmDataLink::PromptNew();
        QCOMPARE(text, accept ? QStringLiteral("Provider=SQLite;Data Source=") + path
                             + QStringLiteral(";Persist Security Info=False")
                              : QString());
    }
};

QTEST_MAIN(TstFrmDataLink)
#include "tst_FrmDataLink.moc"
