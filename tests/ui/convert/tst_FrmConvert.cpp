// The conversion window: it answers while the book is converted, and a
// conversion that fails says so to the caller.
#include "AccessBookWriter.h"
#include "ScriptedMsgBox.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"
#include "ui/convert/FrmConvert.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TstFrmConvert : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString accessBook(int contacts)
    {
        AccessBookWriter::Book book;
        book.Categories = {{1, QStringLiteral("خانواده")}};
        book.Fields = AccessBookWriter::SeedFields();
        for (int i = 1; i <= contacts; ++i)
            book.Contacts << AccessBookWriter::Contact{i, QStringLiteral("مخاطب %1").arg(i), {}, QString(), 1};
        const QString path = dir_.filePath(QStringLiteral("DataB.mdb"));
        AccessBookWriter::WriteFile(path, book);
        return path;
    }

private slots:
    // While the contacts are converted the window's own events are served:
    // the bar moves on, the status says how far it is, and Esc does not
    // close it half way.
    void windowAnswersWhileConverting()
    {
        const QString mdb = accessBook(20000);
        FrmConvert window(mdb, dir_.filePath(QStringLiteral("DataB.db")));
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("PrgConvert"));
        auto* status = window.findChild<QLabel*>(QStringLiteral("LblStatus"));
        QVERIFY(!bar->accessibleName().isEmpty() && !window.accessibleName().isEmpty());
        QList<int> seen;
        bool escPressed = false;
        bool closedByEsc = false;
        QTimer watch;
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (!window.isVisible())
                return;
            if (seen.isEmpty() || seen.last() != bar->value())
                seen << bar->value();
            if (!escPressed && bar->value() < bar->maximum()) {
                escPressed = true;
                QTest::keyClick(&window, Qt::Key_Escape);
                closedByEsc = !window.isVisible();
            }
        });
        watch.start();

        const AccessConversion::Counts counts = window.Run();

        QCOMPARE(counts.Written, 20000);
        QVERIFY2(seen.size() > 2, qPrintable(QString::number(seen.size())));
        QVERIFY(escPressed && !closedByEsc);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY2(status->text().contains(QStringLiteral("20000 از 20000")), qPrintable(status->text()));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    // A conversion that cannot be done is the caller's failure, after the
    // window has closed; the book in the way is left as it was.
    void failureReachesTheCaller()
    {
        const QString mdb = accessBook(3);
        const QString taken = dir_.filePath(QStringLiteral("Taken.db"));
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        FrmConvert window(mdb, taken);
        QVERIFY_THROWS_EXCEPTION(Failure, window.Run());
        QVERIFY(!window.isVisible());
        QFile kept(taken);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("mine"));
    }

    // An Access file that is not a phone book of the old program is told as
    // such after Yes, in Persian, and leaves nothing to connect to; it is no
    // failure of the caller's.
    void offerTellsWhatTheFileIsNot()
    {
        const QString mdb = accessBook(3);
        QFile file(mdb);
        QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(mdb));
        const QByteArray bytes = file.readAll().replace("tblPhones", "tblOthers");
        file.seek(0);
        file.write(bytes);
        file.close();
        const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        QString chosen;
        try {
            chosen = FrmConvert::Offer(mdb);
        } catch (const Failure& failure) {
            QFAIL(qPrintable(failure.Description()));
        }
        QCOMPARE(chosen, QString());
        QCOMPARE(boxes.Asked.size(), 2);
        QCOMPARE(boxes.Asked[1].icon, MsgBox::Icon::Error);
        QVERIFY2(boxes.Asked[1].text.startsWith(QStringLiteral("اين فايل بانک اطلاعات Access است، ولي دفترچه تلفن نسخه "
                                                               "قبلي برنامه نيست:")),
                 qPrintable(boxes.Asked[1].text));
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
    }
};

QTEST_MAIN(TstFrmConvert)
#include "tst_FrmConvert.moc"
