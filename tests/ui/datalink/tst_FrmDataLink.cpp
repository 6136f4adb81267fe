/*
 * Drives FrmDataLink, the dialog that picks a phone book as a file or on a server and yields its
 * connection text: the text built from the fields, the Persian verdicts of Test and OK, the offer
 * to convert an Access book, where a server password is kept, and what the trace log records.
 * Helpers make files in dir_ (a copy of the shipped book, another SQLite database, a file that is
 * no database) and fill the dialog's fields by object name; server() makes a fresh server phone
 * book and bends one part of it to a failing case. The class runs with and without a keyring, told
 * apart by keyringRuns_, and each server test forgets its password from memory and keyring at the
 * end.
 */
#include "ui/datalink/FrmDataLink.h"

#include "AccessBookWriter.h"
#include "Heartbeat.h"
#include "KeeperRole.h"
#include "PgTestServer.h"
#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"
#include "SilentKeyring.h"
#include "TestFolder.h"
#include "desktop/Keyring.h"
#include "errors/vbwProtector.h"
#include "formats/access/AccessConversion.h"
#include "store/book/Connection.h"
#include "store/engine/ConnectionParts.h"
#include "store/postgres/ServerPasswords.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// What the user is told when the keyring did not take the password.
const QString KeyringMissing =
    QStringLiteral("جاکليدي ميز کار در دسترس نيست. کلمه عبور فقط تا بستن برنامه در حافظه نگهداري مي شود و در شروع "
                   "بعدي دوباره پرسيده مي شود.");
// Told instead of KeyringMissing when the keyring did not answer in time;
// okWithAKeyringThatNeverAnswers expects exactly this text.
const QString KeyringSilent =
    QStringLiteral("جاکليدي ميز کار در چند ثانيه پاسخ نداد. کلمه عبور تا بستن برنامه در حافظه نگهداري مي شود و اگر "
                   "جاکليدي آن را نگه ندارد، در شروع بعدي دوباره پرسيده مي شود.");

// Runs twice (see phonebook_add_test, KEYRING): with a keyring, and on a
// desktop without one.
class TstFrmDataLink : public QObject
{
    Q_OBJECT

    const bool keyringRuns_ = qEnvironmentVariableIsSet("PHONEBOOK_TEST_KEYRING");

    // Shared by every test of one run, so files made here stay from test to test.
    QTemporaryDir dir_;

    // Copies the shipped database only the first time and reuses it afterwards; the path holds
    // Persian letters and a space.
    QString shippedCopy()
    {
        const QString path = dir_.filePath(QStringLiteral("دفترچه من.db"));
        if (!QFileInfo::exists(path))
            QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), path);
        return path;
    }

    // An SQLite database with the phone book's table names but none of their columns, so it opens
    // yet is not a phone book.
    QString otherDatabase()
    {
        const QString path = dir_.filePath(QStringLiteral("other.sqlite"));
        {
            // A named connection leaves the default one alone; the inner scope ends db before
            // removeDatabase, which Qt needs to remove a connection that is no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tblPhones (ID INTEGER)"));
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tblCategory (ID INTEGER)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return path;
    }

    // 4096 bytes of 'x' under a .db name: the name suits a database but the content is none.
    QString textFile()
    {
        const QString path = dir_.filePath(QStringLiteral("notes.db"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
        return path;
    }

    // SHA-256 of the whole file, to prove it is byte-for-byte unchanged; for a missing file the
    // read is empty, so before and after still compare equal.
    static QByteArray digest(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // The dialog reacts to text set this way as it does to typing, as
    // showsTheConnectionTextOfTheChosenFile shows.
    static void choose(FrmDataLink& dialog, const QString& path)
    {
        dialog.findChild<QLineEdit*>(QStringLiteral("TxtFile"))->setText(path);
    }

    static QPushButton* okButton(FrmDataLink& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }

    static QLineEdit* field(FrmDataLink& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(QLatin1String(name));
    }

    // Chooses the server and types the parts of Text and Password into its
    // fields.
    static void chooseServer(FrmDataLink& dialog, const QString& text, const QString& password)
    {
        // Each part of the parsed text goes into its own field; the SSL combo is matched by item
        // data, not by its caption.
        const ConnectionParts parts = ParseConnectionText(text);
        dialog.findChild<QRadioButton*>(QStringLiteral("OptServer"))->click();
        field(dialog, "TxtHost")->setText(parts.Host);
        field(dialog, "TxtPort")->setText(parts.Port);
        field(dialog, "TxtDatabase")->setText(parts.Database);
        field(dialog, "TxtUser")->setText(parts.UserID);
        field(dialog, "TxtPassword")->setText(password);
        auto* ssl = dialog.findChild<QComboBox*>(QStringLiteral("CboSslMode"));
        ssl->setCurrentIndex(ssl->findData(parts.SslMode));
    }

    // The connection text of a server phone book in the state Kind names,
    // with the password that goes with it.
    static std::pair<QString, QString> server(const QString& kind)
    {
        // Each case starts from a new phone book for keeper, then changes one thing: the password,
        // the user (nobody), a new database with no phone book and no password, a database name
        // that is not there, or a host that is a socket path that does not exist.
        ConnectionParts parts = ParseConnectionText(PgTestServer::NewPhoneBook(QStringLiteral("keeper")));
        QString password = KeeperRole::Password;
        if (kind == u"wrong password") {
            password = QStringLiteral("Wrong-Sekret-5");
        } else if (kind == u"unknown user") {
            parts.UserID = QStringLiteral("nobody");
        } else if (kind == u"empty database") {
            parts = ParseConnectionText(PgTestServer::NewDatabase());
            password.clear();
        } else if (kind == u"missing database") {
            parts.Database = QStringLiteral("no_such_book");
        } else if (kind == u"no server") {
            parts.Host = QStringLiteral("/nonexistent/phonebook-server");
        }
        // The dialog's own SSL mode.
        parts.SslMode = QStringLiteral("prefer");
        // The password stays out of the connection text and is returned beside it.
        return {ServerConnectionTextFor(parts), password};
    }

private slots:
    // An Access book of the old program is offered to be converted: Yes
    // chooses the new book beside it, No chooses nothing and says why. The
    // Access file is left as it was either way.
    void accessBookIsOfferedToBeConverted_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("converted") << true;
        QTest::newRow("declined") << false;
    }
    void accessBookIsOfferedToBeConverted()
    {
        QFETCH(bool, yes);
        QTemporaryDir folder;
        const QString mdb = folder.filePath(QStringLiteral("DataB.mdb"));
        AccessBookWriter::Book book;
        book.Categories = {{1, QStringLiteral("خانواده")}};
        book.Fields = AccessBookWriter::SeedFields();
        book.Contacts = {{1, QStringLiteral("علي"), {}, QString(), 1}, {2, QStringLiteral("مريم"), {}, QString(), 1}};
        AccessBookWriter::WriteFile(mdb, book);
        const QByteArray before = digest(mdb);
        // The path a conversion would write, so the test can check it exists only after Yes.
        const QString newBook = AccessConversion::BookPathFor(mdb);
        // One scripted answer for the offer; after Yes a second box reports the counts.
        ScriptedMsgBox boxes({yes ? MsgBox::Answer::Yes : MsgBox::Answer::No});
        // Error reports are collected instead of shown, and none may arise either way.
        ScriptedErrorDialog errors;
        FrmDataLink dialog;
        dialog.show();
        choose(dialog, mdb);
        okButton(dialog)->click();

        QVERIFY(errors.Reports.isEmpty());
        // The offer's text names the Access file with native separators.
        QCOMPARE(boxes.Asked.size(), yes ? 2 : 1);
        QVERIFY(boxes.Asked[0].text.contains(QDir::toNativeSeparators(mdb)));
        QCOMPARE(dialog.result(), yes ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(digest(mdb), before);
        QCOMPARE(QFileInfo::exists(newBook), yes);
        if (yes) {
            // Two contacts read and two written, matching the two made above.
            QVERIFY(boxes.Asked[1].text.contains(QStringLiteral("2 مخاطب خوانده شد، 2 مخاطب نوشته شد")));
            QCOMPARE(dialog.ConnectionText(), ConnectionTextFor(newBook));
        } else {
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("LblResult"))->text().contains(QStringLiteral("Access")));
        }
    }

    void showsTheConnectionTextOfTheChosenFile()
    {
        FrmDataLink dialog;
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
        // With nothing chosen, OK is off and the text is empty.
        QVERIFY(!okButton(dialog)->isEnabled());
        QCOMPARE(dialog.ConnectionText(), QString());

        const QString path = shippedCopy();
        // Spaces around the path are dropped in the connection text.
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
            // Only these kinds of control need a name; containers and Qt's inner widgets are not
            // checked.
            if (widget->inherits("QLineEdit") || widget->inherits("QAbstractButton") || widget->inherits("QLabel")
                || widget->inherits("QComboBox") || widget->inherits("QGroupBox"))
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    // The server's fields make a server connection text, never with the
    // password in it; a database must be named; the SSL mode is one of
    // libpq's, "prefer" unless chosen.
    void serverChoiceMakesAServerText()
    {
        FrmDataLink dialog;
        dialog.findChild<QRadioButton*>(QStringLiteral("OptServer"))->click();
        // The server with empty fields yields no text, so OK stays off.
        QVERIFY(!okButton(dialog)->isEnabled());
        auto* ssl = dialog.findChild<QComboBox*>(QStringLiteral("CboSslMode"));
        QStringList modes;
        for (int i = 0; i < ssl->count(); ++i)
            modes << ssl->itemData(i).toString();
        QCOMPARE(modes, (QStringList{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}));
        QCOMPARE(ssl->currentData().toString(), QStringLiteral("prefer"));
        QCOMPARE(field(dialog, "TxtPassword")->echoMode(), QLineEdit::Password);

        field(dialog, "TxtHost")->setText(QStringLiteral(" db.office "));
        // Typed key by key, the letter is refused by the port field, so 54x33 becomes 5433.
        QTest::keyClicks(field(dialog, "TxtPort"), QStringLiteral("54x33"));
        field(dialog, "TxtUser")->setText(QStringLiteral("reception"));
        field(dialog, "TxtPassword")->setText(QStringLiteral("Sekret-Typed-4"));
        // Host, port, user and password are not enough: without a database name there is no text.
        QCOMPARE(dialog.ConnectionText(), QString());
        field(dialog, "TxtDatabase")->setText(QStringLiteral("phonebook"));
        // The host's spaces are trimmed and the typed password is left out.
        QCOMPARE(dialog.ConnectionText(),
                 QStringLiteral("Provider=PostgreSQL;Host=db.office;Port=5433;Database=phonebook;User ID=reception;"
                                "SSL Mode=prefer"));
        ssl->setCurrentIndex(ssl->findData(QStringLiteral("verify-full")));
        const QString expected = QStringLiteral(
            "Provider=PostgreSQL;Host=db.office;Port=5433;Database=phonebook;User ID=reception;SSL Mode=verify-full");
        QCOMPARE(dialog.ConnectionText(), expected);
        QCOMPARE(field(dialog, "TxtConnection")->text(), expected);
        QVERIFY(okButton(dialog)->isEnabled());

        // Back to the file: its own, empty, choice.
        dialog.findChild<QRadioButton*>(QStringLiteral("OptFile"))->click();
        // The server text does not carry over, and OK turns off again.
        QCOMPARE(dialog.ConnectionText(), QString());
        QVERIFY(!okButton(dialog)->isEnabled());
    }

    // Test and OK open the server's phone book with the typed password and
    // say in Persian what stands in the way; OK confirms only a phone book
    // that opened, and only then keeps the password.
    void serverTestAndOkSayWhatStandsInTheWay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("verdict");
        const QString refused = QStringLiteral("سرور نام کاربر يا کلمه عبور را نپذيرفت.");
        const QString noBook = QStringLiteral("در اين بانک اطلاعات دفترچه تلفني پيدا نشد.");
        QTest::newRow("phone book") << "phone book" << QStringLiteral("اتصال برقرار شد: اين بانک يک دفترچه تلفن است.");
        // A wrong password and an unknown user get the same refusal text.
        QTest::newRow("wrong password") << "wrong password" << refused;
        QTest::newRow("unknown user") << "unknown user" << refused;
        // A database without a phone book and a database name that does not exist share one
        // verdict.
        QTest::newRow("empty database") << "empty database" << noBook;
        QTest::newRow("missing database") << "missing database" << noBook;
        QTest::newRow("no server") << "no server"
                                   << QStringLiteral("سرور بانک پاسخ نمي دهد، نام سرور و درگاه را بررسي کنيد.");
    }
    void serverTestAndOkSayWhatStandsInTheWay()
    {
        QFETCH(QString, kind);
        QFETCH(QString, verdict);
        // Made before server(), which uses the keeper role and its password.
        KeeperRole::Make();
        const auto [text, password] = server(kind);
        // The server account is the key under which both memory and the keyring are searched.
        const QString account = ParseConnectionText(text).ServerAccount();
        const bool accepted = kind == u"phone book";
        ScriptedMsgBox boxes;
        FrmDataLink dialog;
        dialog.show();
        chooseServer(dialog, text, password);
        QCOMPARE(dialog.ConnectionText(), text);
        auto* result = dialog.findChild<QLabel*>(QStringLiteral("LblResult"));
        dialog.findChild<QPushButton*>(QStringLiteral("CmdTest"))->click();
        QCOMPARE(result->text(), verdict);
        // Test never keeps the password, even for a phone book that opened.
        QCOMPARE(ServerPasswords::Find(account), std::nullopt);

        // Cleared so that OK's own verdict is seen, not the one Test left behind.
        result->clear();
        okButton(dialog)->click();
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(result->text(), accepted ? QString() : verdict);
        // Only an accepted OK keeps the password in memory.
        QCOMPARE(ServerPasswords::Find(account), accepted ? std::optional<QString>(password) : std::nullopt);
        // Without a keyring the user is told that the password lives in
        // memory only.
        QCOMPARE(boxes.Texts(), accepted && !keyringRuns_ ? QStringList{KeyringMissing} : QStringList());
        const Keyring::Answer kept = Keyring::Read(account);
        // Three outcomes: with no keyring, Unavailable; with one, Stored after acceptance and
        // NotStored otherwise.
        QCOMPARE(kept.Outcome,
                 !keyringRuns_  ? Keyring::State::Unavailable
                     : accepted ? Keyring::State::Stored
                                : Keyring::State::NotStored);
        QCOMPARE(kept.Password, keyringRuns_ && accepted ? password : QString());
        // Forgotten in both places so the next row starts with nothing kept.
        ServerPasswords::Forget(account);
        Keyring::Forget(account);
    }

    // What the settings window does with the confirmed text: the phone book
    // opens without the password being given again, in this run, whether or
    // not a keyring keeps it.
    void confirmedServerOpensWithoutThePasswordAgain()
    {
        KeeperRole::Make();
        const auto [text, password] = server(QStringLiteral("phone book"));
        ScriptedMsgBox boxes;
        // The dialog is modal inside PromptNew, so a zero-delay timer fills it once that loop is
        // running.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<FrmDataLink*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            chooseServer(*dialog, text, password);
            okButton(*dialog)->click();
        });
        const QString chosen = FrmDataLink::PromptNew();
        QCOMPARE(chosen, text);
        // The returned text never carries the password.
        QVERIFY(!chosen.contains(password));
        Connection desk;
        // Open succeeds with no password passed in, so it comes from where OK kept it.
        desk.Open(chosen);
        QVERIFY(desk.IsOpen());
        const QString account = ParseConnectionText(text).ServerAccount();
        ServerPasswords::Forget(account);
        Keyring::Forget(account);
    }

    // A keyring that never answers (one waiting for a prompt nobody can
    // see) holds OK a few seconds at most, with the window's events going on
    // meanwhile: the dialog closes, the password is kept in memory and the
    // user is told so.
    void okWithAKeyringThatNeverAnswers()
    {
        // Outside SilentKeyring's setting the test only starts itself again inside it and reports
        // that run's failure text, where empty means success.
        if (!SilentKeyring::Inside()) {
            const QString failure = SilentKeyring::Run(QString::fromLatin1(QTest::currentTestFunction()));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }
        KeeperRole::Make();
        const auto [text, password] = server(QStringLiteral("phone book"));
        const QString account = ParseConnectionText(text).ServerAccount();
        ScriptedMsgBox boxes;
        FrmDataLink dialog;
        dialog.show();
        chooseServer(dialog, text, password);
        // Runs while OK waits; its longest gap, checked below against half the keyring wait, shows
        // the window's events kept being served.
        const Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        okButton(dialog)->click();
        // The wait, with a margin for a busy machine and the server's login.
        QVERIFY2(clock.elapsed() < Keyring::AnswerWait + 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(heartbeat.LongestGapMs() < Keyring::AnswerWait / 2,
                 qPrintable(QString::number(heartbeat.LongestGapMs())));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The password is kept in memory even though the keyring never answered, and the phone
        // book opens with it below.
        QCOMPARE(ServerPasswords::Find(account), std::optional<QString>(password));
        QCOMPARE(boxes.Texts(), QStringList{KeyringSilent});
        Connection desk;
        desk.Open(text);
        QVERIFY(desk.IsOpen());
    }

    // The password's keystrokes write nothing to the trace log, which names
    // every handler run: a line each would give away the password's length.
    void passwordKeystrokesLeaveNoTrace()
    {
        TestFolder folder;
        // Reset before and after, so tracing is on for this test only.
        vbwProtector::ResetProtectorForTests();
        // "/trace" in the command line turns on the log of every handler run.
        vbwProtector::vbwInitializeProtector(QStringLiteral("phonebook /trace"));
        FrmDataLink dialog;
        dialog.show();
        dialog.findChild<QRadioButton*>(QStringLiteral("OptServer"))->click();
        auto* result = dialog.findChild<QLabel*>(QStringLiteral("LblResult"));
        result->setText(QStringLiteral("verdict of an earlier test"));
        QTest::keyClicks(field(dialog, "TxtPassword"), QStringLiteral("Sekret-Typed-9"));
        // A new password takes back the verdict all the same.
        QVERIFY(result->text().isEmpty());
        // Setting the user's name must add exactly one TxtServer_Change line, showing the log was
        // written while the password's keystrokes left none.
        field(dialog, "TxtUser")->setText(QStringLiteral("reception"));
        QFile log(vbwProtector::LogFileName);
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(vbwProtector::LogFileName));
        const QByteArray trace = log.readAll();
        // The log is read before the reset, and the protector is off again for later tests.
        vbwProtector::ResetProtectorForTests();
        QCOMPARE(trace.count("FrmDataLink.TxtServer_Change"), 1); // the user's name only
        QVERIFY2(!trace.contains("Password"), trace.constData());
    }

    void testSaysWhetherTheFileIsAPhoneBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("phone book") << "shipped" << QStringLiteral("اتصال برقرار شد: اين بانک يک دفترچه تلفن است.");
        QTest::newRow("another database") << "other" << QStringLiteral("در اين بانک اطلاعات دفترچه تلفني پيدا نشد.");
        QTest::newRow("not a database") << "text" << QStringLiteral("اين فايل بانک اطلاعات نيست.");
        QTest::newRow("missing file") << "missing" << QStringLiteral("فايل بانک پيدا نشد.");
    }
    void testSaysWhetherTheFileIsAPhoneBook()
    {
        QFETCH(QString, kind);
        QFETCH(QString, verdict);
        // "missing" uses a name never made in dir_.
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
        // No SQLite journal file may be left in the folder, as writing to a database would make
        // one.
        QCOMPARE(QDir(dir_.path()).entryList(QStringList{QStringLiteral("*-journal")}, QDir::Files), QStringList());
    }

    // Ok confirms only a phone book: any other file is explained and the
    // dialog stays open for another choice.
    void okConfirmsOnlyAPhoneBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("verdict");
        // A phone book closes the dialog with no verdict; any other file leaves it open with the
        // verdict Test gives.
        QTest::newRow("phone book") << "shipped" << true << QString();
        QTest::newRow("another database")
            << "other" << false << QStringLiteral("در اين بانک اطلاعات دفترچه تلفني پيدا نشد.");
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
        // Filled once PromptNew's modal loop runs; Cancel makes PromptNew return an empty text
        // even though a file was chosen.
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
