/*
 * Runs the program's start-up in this process and checks what it asks, stores and opens.
 * ScriptedMsgBox and ScriptedErrorDialog record each message box and error report and give the
 * queued answers, and FrmDataLink and FrmServerPassword take test hooks in place of their dialogs.
 * Each test gets its own runtime folder, data folder and TestFolder from init, before Main reads
 * its environment. cleanup unloads ModMain and clears the hooks so the next test starts with no
 * window, lock or connection. The areas covered are where the phone book is and how it is opened,
 * conversion of an old Access book, and the single-instance lock with its show-request socket.
 */
#include "AccessBookWriter.h"
#include "Child.h"
#include "KeeperRole.h"
#include "PgTestServer.h"
#include "ScriptedErrorDialog.h"
#include "ScriptedMsgBox.h"
#include "TestFolder.h"
#include "app/InstanceLock.h"
#include "app/ModMain.h"
#include "base/Failure.h"
#include "desktop/Keyring.h"
#include "errors/Guard.h"
#include "errors/vbwErrHandler.h"
#include "formats/access/AccessConversion.h"
#include "settings/ModrwINI.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/postgres/ServerPasswords.h"
#include "ui/common/DisplayText.h"
#include "ui/datalink/FrmDataLink.h"
#include "ui/datalink/FrmServerPassword.h"
#include "ui/main/FrmMain.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The name the program's single-instance lock goes by. An InstanceLock of this name shows whether
// a copy holds the lock, and the lock and socket files in the runtime folder carry it with ".lock"
// and ".socket" added.
const QString InstanceName = QStringLiteral("KelvadDataProcessingZaduzIrav2.7");
// These texts are compared exactly with what the program asks, "\r\n" and letter forms included.
const QString DataBaseTitle = QStringLiteral("اتصال به بانک");
const QString MovedQuestion = QStringLiteral("برنامه توانايي اتصال به بانک را ندارد. محل بانک را مشخص کنيد.\r\n"
                                             "آيا شما مايل مي باشيد تنظيمات پايگاه داده به صورت اتوماتيک انجام شود ؟");
const QString NotFound = QStringLiteral("بانک يافت نشد...");
const QString SaveQuestion = QStringLiteral("آيا تغيير رشته اتصال به بانک ذخيره و اعمال شود؟");
const QString Running = QStringLiteral("برنامه در حال اجرا مي باشد.");
// The old program's connection text, as its Settings.ini holds it.
const QString JetText = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Program Files\\Kelvad\\"
                                       "DataBase\\DataB.mdb;Persist Security Info=False");

// SHA-256 of the whole file, or an empty array when it cannot be opened; it shows that the old
// book's bytes did not change.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The members are optionals so that init can make fresh temporary folders for each test and
// cleanup can remove them, since QTemporaryDir deletes its folder when destroyed.
class TstModMain : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> runtime_;
    // Serves as XDG_DATA_HOME; the private lock folder is made under it when the runtime folder is
    // refused.
    std::optional<QTemporaryDir> data_;
    // Holds the program's files for the test; the shipped book placed here is what
    // DefaultConnectionText leads to, as the first-start test shows.
    std::optional<TestFolder> folder_;

    QString shippedDataBase() const { return folder_->File(QStringLiteral("DataBase/DataB.db")); }

    // QFile::copy does not overwrite, so this is called at most once per test, before Main runs.
    void placeShippedDataBase()
    {
        QDir().mkpath(folder_->File(QStringLiteral("DataBase")));
        QVERIFY(QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), shippedDataBase()));
    }

    static QString storedLocation()
    {
        return ReadFromINI(QStringLiteral("Data Base"), QStringLiteral("Location"), SettingsPath());
    }

    // The settings are made first, so Main starts as on a later run: it finds a stored location
    // instead of creating the settings itself.
    static void storeLocation(const QString& text)
    {
        WriteNewINI();
        WriteToINI(QStringLiteral("Data Base"), QStringLiteral("Location"), text, SettingsPath());
    }

    // The path goes in as it is, unquoted, so the tests with ';' or quotes in the path use
    // ConnectionTextFor instead.
    static QString textFor(const QString& file)
    {
        return QStringLiteral("Provider=SQLite;Data Source=") + file + QStringLiteral(";Persist Security Info=False");
    }

    // Whether another copy would find the lock taken.
    static bool lockTaken()
    {
        // A second lock object of the same name. Take reports HeldElsewhere while Main's lock is
        // held. Release runs in every case, so when the lock was free the probe does not keep it
        // and change what the test sees next.
        InstanceLock other(InstanceName);
        const InstanceLock::State state = other.Take();
        other.Release();
        return state == InstanceLock::State::HeldElsewhere;
    }

    static bool shownWindow() { return ModMain::MainWindow() && ModMain::MainWindow()->isVisible(); }

private slots:
    // The environment is set before Main reads it, so each test's lock, socket and private folder
    // start in empty folders.
    void init()
    {
        runtime_.emplace();
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
        data_.emplace();
        qputenv("XDG_DATA_HOME", data_->path().toUtf8());
        folder_.emplace();
    }

    // Main's state is unloaded first. The hooks are cleared next, because their lambdas capture
    // locals of a test that has ended and must not answer the next test's dialogs. The folders go
    // last.
    void cleanup()
    {
        ModMain::Unload();
        FrmDataLink::SetPromptForTests({});
        FrmServerPassword::SetAskForTests({});
        folder_.reset();
        runtime_.reset();
        data_.reset();
    }

    // With no settings file and the shipped book in place, start-up asks nothing, stores the
    // default text, opens it, shows the window and takes the lock.
    void firstStartCreatesTheSettingsWithoutAQuestion()
    {
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ModMain::Main({});
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(storedLocation(), DefaultConnectionText());
        QVERIFY(ModMain::DbConnection && ModMain::DbConnection->IsOpen());
        QVERIFY(shownWindow());
        QVERIFY(lockTaken());
    }

    // The stored text names a file that does not exist, so MovedQuestion is asked; Yes replaces
    // the stored text with the default, which then opens.
    void movedDataBaseWithYesStoresTheDefault()
    {
        placeShippedDataBase();
        storeLocation(textFor(folder_->File(QStringLiteral("Moved/DataB.db"))));
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ModMain::Main({});
        QCOMPARE(boxes.Asked.size(), 1);
        const MsgBox::Request& asked = boxes.Asked.first();
        QCOMPARE(asked.text, MovedQuestion);
        QCOMPARE(asked.title, DataBaseTitle);
        QCOMPARE(asked.buttons, MsgBox::Buttons::YesNo);
        QCOMPARE(asked.icon, MsgBox::Icon::Error);
        QVERIFY(asked.rightToLeft);
        QCOMPARE(storedLocation(), DefaultConnectionText());
        QVERIFY(ModMain::DbConnection->IsOpen());
        QVERIFY(shownWindow());
    }

    // Yes stores the default without looking for it; the open then fails
    // into the guard, and a skip goes on without a connection.
    void yesWithTheDefaultMissingTooFailsAtTheOpen()
    {
        // No shipped book is placed, so the default file is missing as well.
        storeLocation(textFor(folder_->File(QStringLiteral("Moved/DataB.db"))));
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        // Every report is answered with Skip: the queue is empty and Skip is given when it runs
        // out.
        ScriptedErrorDialog errors({}, ActionCode::Skip);
        ModMain::Main({});
        QCOMPARE(storedLocation(), DefaultConnectionText());
        // The open fails first; the main window's reads then fail in turn.
        QVERIFY(!errors.Reports.isEmpty());
        QVERIFY(errors.Reports.first().ErrorText.contains(
            QStringLiteral("Module: ModMain\r\nProcedure: Main(Sub)\r\nLine: 31")));
        // The connection object exists but is not open: after the skip, start-up goes on without
        // it.
        QVERIFY(!ModMain::DbConnection->IsOpen());
        QVERIFY(shownWindow());
    }

    void noLeadsToTheConnectionDialog_data()
    {
        // Besides "throw", the prompt's answer is returned as typed, except "chosen", which gives
        // the connection text of the copy placed under Elsewhere.
        QTest::addColumn<QString>("prompt"); // "throw" makes the dialog fail
        QTest::addColumn<bool>("saveAnswer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("runs");
        const QString chosen = QStringLiteral("chosen");
        // An empty or blank answer counts as a cancel: NotFound follows, and nothing is stored or
        // started.
        QTest::newRow("cancelled") << "" << false << QStringList{MovedQuestion, NotFound} << false;
        QTest::newRow("only blanks") << "   " << false << QStringList{MovedQuestion, NotFound} << false;
        QTest::newRow("dialog failed") << "throw" << false << QStringList{MovedQuestion, NotFound} << false;
        // A chosen text whose storing is declined is not used: NotFound follows and the old text
        // stays stored.
        QTest::newRow("not stored") << chosen << false << QStringList{MovedQuestion, SaveQuestion, NotFound} << false;
        QTest::newRow("stored") << chosen << true << QStringList{MovedQuestion, SaveQuestion} << true;
    }
    void noLeadsToTheConnectionDialog()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, saveAnswer);
        QFETCH(QStringList, texts);
        QFETCH(bool, runs);
        const QString moved = textFor(folder_->File(QStringLiteral("Moved/DataB.db")));
        storeLocation(moved);
        QDir().mkpath(folder_->File(QStringLiteral("Elsewhere")));
        const QString elsewhere = folder_->File(QStringLiteral("Elsewhere/Book.db"));
        QVERIFY(QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), elsewhere));
        // A thrown Failure from the dialog must end like a cancel, with no error report.
        FrmDataLink::SetPromptForTests([&]() -> QString {
            if (prompt == u"throw")
                throw Failure(429, QStringLiteral("ActiveX component can't create object"));
            return prompt == u"chosen" ? textFor(elsewhere) : prompt;
        });
        // Answers are used in order: No to MovedQuestion, then the save answer. In rows without
        // SaveQuestion the second answer is never used.
        ScriptedMsgBox boxes({MsgBox::Answer::No, saveAnswer ? MsgBox::Answer::Yes : MsgBox::Answer::No});
        ScriptedErrorDialog errors;

        ModMain::Main({});

        QVERIFY(errors.Reports.isEmpty());
        QCOMPARE(boxes.Texts(), texts);
        for (const MsgBox::Request& asked : boxes.Asked) {
            QCOMPARE(asked.title, DataBaseTitle);
            QVERIFY(asked.rightToLeft);
            // SaveQuestion is the only question with the Question icon; MovedQuestion and NotFound
            // use the Error icon.
            QCOMPARE(asked.icon, asked.text == SaveQuestion ? MsgBox::Icon::Question : MsgBox::Icon::Error);
        }
        // When the start stops, the moved text stays stored, and no window, connection or lock is
        // left.
        QCOMPARE(storedLocation(), runs ? textFor(elsewhere) : moved);
        QCOMPARE(ModMain::MainWindow() != nullptr, runs);
        QCOMPARE(ModMain::DbConnection != nullptr, runs);
        QCOMPARE(lockTaken(), runs);
    }

    // A phone book on a server: no file is looked for. Its password comes
    // from the keyring; else, when the server wants one, the user is asked
    // until the server takes it or the user cancels, and the typed password
    // is kept in memory only.
    void serverPhoneBookOpensWithItsPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("kept");      // in the keyring: nothing, or "right"
        // Example: {"wrong", "right"} makes the dialog open twice, and only the second answer is
        // let in.
        QTest::addColumn<QStringList>("typed"); // the password dialog's answers in turn; "" cancels
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QStringList>("texts");
        const QString none;
        QTest::newRow("no password needed") << "phonebook" << none << QStringList{} << true << QStringList{};
        QTest::newRow("typed") << "keeper" << none << QStringList{"right"} << true << QStringList{};
        QTest::newRow("typed after a wrong one")
            << "keeper" << none << QStringList{"wrong", "right"} << true << QStringList{};
        QTest::newRow("cancelled") << "keeper" << none << QStringList{""} << false << QStringList{NotFound};
        QTest::newRow("cancelled after a wrong one")
            << "keeper" << none << QStringList{"wrong", ""} << false << QStringList{NotFound};
        QTest::newRow("from the keyring")
            << "keeper" << QStringLiteral("right") << QStringList{} << true << QStringList{};
    }
    void serverPhoneBookOpensWithItsPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, kept);
        QFETCH(QStringList, typed);
        QFETCH(bool, runs);
        QFETCH(QStringList, texts);
        // Rows with a kept password need a working keyring, which the PHONEBOOK_TEST_KEYRING
        // variable marks as present.
        const bool keyringRuns = qEnvironmentVariableIsSet("PHONEBOOK_TEST_KEYRING");
        if (!kept.isEmpty() && !keyringRuns)
            QSKIP("needs a keyring");
        KeeperRole::Make();
        const QString text = PgTestServer::NewPhoneBook(user);
        // The account taken from the connection text is the key for the keyring, for
        // ServerPasswords and for the dialog's question.
        const QString account = ParseConnectionText(text).ServerAccount();
        // The wrong password contains "Sekret", so the settings check further down would catch it
        // if it were written there.
        const auto password = [](const QString& which) {
            return which == u"right" ? KeeperRole::Password
                : which == u"wrong"  ? QStringLiteral("Wrong-Sekret-9")
                                     : QString();
        };
        if (!kept.isEmpty())
            QCOMPARE(Keyring::Write(account, password(kept)).Outcome, Keyring::State::Stored);
        storeLocation(text);
        QList<bool> refusedBefore;
        // Each call records whether it follows a refusal and answers the typed entry for that
        // turn. QList::value gives an empty string past the end, so an unexpected extra ask is a
        // cancel.
        FrmServerPassword::SetAskForTests([&](const QString& asked, bool refused) -> std::optional<QString> {
            // QCOMPARE returns with no value when it fails, which cannot compile in a lambda
            // returning std::optional, so it runs inside an inner lambda returning void.
            [&] { QCOMPARE(asked, account); }();
            refusedBefore << refused;
            const QString answer = typed.value(refusedBefore.size() - 1);
            if (answer.isEmpty())
                return std::nullopt;
            return password(answer);
        });
        ScriptedMsgBox boxes;
        // Start-up reports nothing; what the main window reports as it
        // fills itself is not start-up's.
        ScriptedErrorDialog errors({}, ActionCode::Skip);

        ModMain::Main({});

        for (const ReportedFailure& report : errors.Reports)
            QVERIFY2(report.Module != u"ModMain", qPrintable(report.ErrorText));
        QCOMPARE(boxes.Texts(), texts);
        // The dialog was shown once per typed answer; only the first ask has no earlier refusal,
        // so {"wrong","right"} gives {false, true}.
        QCOMPARE(refusedBefore.size(), typed.size());
        for (qsizetype i = 0; i < refusedBefore.size(); ++i)
            QCOMPARE(refusedBefore[i], i > 0);
        QCOMPARE(storedLocation(), text);
        QCOMPARE(ModMain::DbConnection && ModMain::DbConnection->IsOpen(), runs);
        QCOMPARE(shownWindow(), runs);
        QCOMPARE(lockTaken(), runs);
        // A typed password is never written: not to the keyring, not to the
        // settings.
        if (user == u"keeper" && runs)
            QCOMPARE(ServerPasswords::Find(account), std::optional<QString>(KeeperRole::Password));
        // With nothing kept, the keyring still holds nothing: NotStored when a keyring answers,
        // Unavailable when none does.
        if (kept.isEmpty())
            QCOMPARE(Keyring::Read(account).Outcome,
                     keyringRuns ? Keyring::State::NotStored : Keyring::State::Unavailable);
        QFile settings(SettingsPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray written = settings.readAll();
        QVERIFY(!written.contains("Sekret"));
        // Both are cleared because the keyring outlives the test process and later rows must start
        // without a password.
        ServerPasswords::Forget(account);
        Keyring::Forget(account);
    }

    // A password the keyring keeps but the server refuses is not asked
    // again: the refusal is reported where the phone book is opened.
    void refusedKeyringPasswordIsReported()
    {
        if (!qEnvironmentVariableIsSet("PHONEBOOK_TEST_KEYRING"))
            QSKIP("needs a keyring");
        KeeperRole::Make();
        const QString text = PgTestServer::NewPhoneBook(QStringLiteral("keeper"));
        const QString account = ParseConnectionText(text).ServerAccount();
        // A password the server will refuse, placed in the keyring so start-up finds it there
        // first.
        QCOMPARE(Keyring::Write(account, QStringLiteral("Outdated-Sekret-8")).Outcome, Keyring::State::Stored);
        storeLocation(text);
        bool asked = false;
        FrmServerPassword::SetAskForTests([&](const QString&, bool) -> std::optional<QString> {
            asked = true;
            return std::nullopt;
        });
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;

        ModMain::Main({});

        // A refused keyring password leads to a report, not to the password dialog.
        QVERIFY(!asked);
        QCOMPARE(errors.Reports.size(), 1);
        QCOMPARE(errors.Reports.first().Line, 31);
        QCOMPARE(errors.Reports.first().Number, DataErrors::LoginRefused);
        // The report must not carry the password's text.
        QVERIFY2(!errors.Reports.first().ErrorText.contains(QLatin1String("Sekret")),
                 qPrintable(errors.Reports.first().ErrorText));
        QVERIFY(!ModMain::MainWindow());
        ServerPasswords::Forget(account);
        Keyring::Forget(account);
    }

    // Start-up looks for the database file where the connection will open it.
    void fileTestReadsTheTextAsTheConnectionDoes_data()
    {
        QTest::addColumn<QString>("folder");
        // Example: "Provider=SQLite;Data Source=%1" becomes that text with the copied book's path
        // in place of %1.
        QTest::addColumn<QString>("location"); // %1 is the file; empty: the text the program writes
        QTest::newRow("as the program writes it") << "DataBase" << "";
        QTest::newRow("without ;Persist") << "DataBase" << "Provider=SQLite;Data Source=%1";
        QTest::newRow("keys in small letters") << "DataBase" << "provider=SQLite;data source=%1;persist security info=False";
        // These paths go through ConnectionTextFor, so the file check must read the quoted Data
        // Source as the connection does.
        QTest::newRow("path holding ;") << "Data;Base" << "";
        QTest::newRow("path holding ; and quotes") << "Data;\"Base\"" << "";
    }
    void fileTestReadsTheTextAsTheConnectionDoes()
    {
        QFETCH(QString, folder);
        QFETCH(QString, location);
        QVERIFY(QDir().mkpath(folder_->File(folder)));
        const QString file = folder_->File(folder + QStringLiteral("/Book.db"));
        QVERIFY(QFile::copy(QStringLiteral(PHONEBOOK_SHIPPED_DATABASE), file));
        storeLocation(location.isEmpty() ? ConnectionTextFor(file) : location.arg(file));
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;
        ModMain::Main({});
        // No question means the file check found the very file the connection then opened.
        QCOMPARE(boxes.Texts(), QStringList());
        QVERIFY(errors.Reports.isEmpty());
        QVERIFY(ModMain::DbConnection->IsOpen());
        QVERIFY(shownWindow());
    }

    // The old program's book, kept where its Windows path named it: in the
    // program folder's DataBase folder, its name in other letters' case.
    QString placeAccessBook(int contacts)
    {
        using namespace AccessBookWriter;
        // Category IDs 1, 2 and 6 leave gaps, so an ID cannot be taken as a position.
        Book book;
        book.Categories = {
            {1, QStringLiteral("خانواده")}, {2, QStringLiteral("همکاران")}, {6, QStringLiteral("کلاس يوگا")}};
        book.Fields = SeedFields();
        book.Fields[2].Title = QStringLiteral("کد ملي");
        book.Fields[6] = FieldDefinition{7, QStringLiteral("ايميل دوم"), 0, true};
        for (int i = 1; i <= contacts; ++i) {
            // Categories cycle by i % 3: contact 1 goes to 2, contact 2 to 6, contact 3 to 1.
            AccessBookWriter::Contact contact{i,
                                              QStringLiteral("مخاطب %1").arg(i),
                                              {},
                                              QStringLiteral("يادداشت %1").arg(i),
                                              QList<qint32>{1, 2, 6}[i % 3]};
            contact.Fields[0] = QStringLiteral("021-%1").arg(i);
            contact.Fields[6] = QStringLiteral("m%1@example.com").arg(i);
            book.Contacts << contact;
        }
        QDir().mkpath(folder_->File(QStringLiteral("DataBase")));
        // The file is written in upper case while JetText names DataB.mdb, so finding it depends
        // on ignoring case.
        const QString mdb = folder_->File(QStringLiteral("DataBase/DATAB.MDB"));
        WriteFile(mdb, book);
        return mdb;
    }

    // Yes converts the old book into a new one beside it, which the program
    // then keeps and opens: every contact is listed, with its category and
    // fields, under the field titles of the old book.
    void accessBookIsConvertedAtStartUp()
    {
        // Ten thousand contacts make the conversion and the list's loading work on a book of real
        // size.
        constexpr int Contacts = 10000;
        const QString mdb = placeAccessBook(Contacts);
        const QByteArray before = digest(mdb);
        storeLocation(JetText);
        // The path of the new book the conversion writes beside the old one; the stored text must
        // name it afterwards.
        const QString book = AccessConversion::BookPathFor(mdb);
        // Yes answers the conversion question; the second box, the report of counts, is recorded
        // as asked.
        ScriptedMsgBox boxes({MsgBox::Answer::Yes});
        ScriptedErrorDialog errors;

        ModMain::Main({});

        QVERIFY(errors.Reports.isEmpty());
        QCOMPARE(boxes.Asked.size(), 2);
        QCOMPARE(boxes.Asked[0].buttons, MsgBox::Buttons::YesNo);
        QVERIFY(boxes.Asked[0].text.contains(QDir::toNativeSeparators(mdb)));
        QVERIFY2(boxes.Asked[1].text.contains(
                     QStringLiteral("10000 مخاطب خوانده شد، 10000 مخاطب نوشته شد و 0 مخاطب منتقل نشد.")),
                 qPrintable(boxes.Asked[1].text));
        for (const MsgBox::Request& asked : boxes.Asked) {
            QVERIFY(asked.rightToLeft);
            // No text the user is shown may hold U+06CC or U+0643.
            QVERIFY(!asked.text.contains(QChar(0x06CC)) && !asked.text.contains(QChar(0x0643)));
        }
        QCOMPARE(storedLocation(), ConnectionTextFor(book));
        // The old book is only read: its bytes are unchanged after the conversion.
        QCOMPARE(digest(mdb), before);
        QVERIFY(ModMain::DbConnection->IsOpen());
        QVERIFY(shownWindow());

        auto* window = qobject_cast<FrmMain*>(ModMain::MainWindow());
        QVERIFY(window);
        // The list fills on its own after the window shows. The model may also hold rows back
        // until fetched, so fetchMore runs until nothing is left before rows are counted.
        QVERIFY(QTest::qWaitFor([&] { return window->ListComplete(); }));
        QTreeView* list = child<QTreeView>(window, QStringLiteral("LstNames"));
        QAbstractItemModel* model = list->model();
        while (model->canFetchMore({}))
            model->fetchMore({});
        QCOMPARE(model->rowCount(), Contacts);
        QSet<QString> names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        for (int i : {1, 2, 5000, Contacts})
            QVERIFY(names.contains(DisplayText(QStringLiteral("مخاطب %1").arg(i))));
        QComboBox* categories = child<QComboBox>(window, QStringLiteral("CboCategory"));
        // A category may be listed in its display form or as stored, so either form counts.
        for (const QString& name : {QStringLiteral("خانواده"), QStringLiteral("همکاران"), QStringLiteral("کلاس يوگا")})
            QVERIFY2(categories->findText(DisplayText(name)) >= 0 || categories->findText(name) >= 0, qPrintable(name));
        // Fields 1 to 5 and 7 are active, in their order.
        QStringList titles;
        // Expected titles: the first five seed titles with the third replaced, then the title of
        // field 7, which labels 1 to 6 show in that order.
        for (const FieldDefinition& field : AccessBookWriter::SeedFields().mid(0, 5))
            titles << field.Title;
        titles[2] = QStringLiteral("کد ملي");
        titles << QStringLiteral("ايميل دوم");
        for (int k = 1; k <= titles.size(); ++k)
            QCOMPARE(child<QLabel>(window, QStringLiteral("LblFieldName_%1").arg(k))->text(),
                     DisplayText(titles[k - 1]));
        // Only six fields are active, so no seventh label is made.
        QVERIFY(!window->findChild<QLabel*>(QStringLiteral("LblFieldName_7")));
    }

    // No leaves the old book and the text naming it as they were, and goes
    // on as for a book that moved.
    void noLeavesTheAccessBookAlone()
    {
        // No declines the conversion and the next No declines MovedQuestion; the prompt's empty
        // answer is a cancel.
        const QString mdb = placeAccessBook(3);
        const QByteArray before = digest(mdb);
        storeLocation(JetText);
        FrmDataLink::SetPromptForTests([] { return QString(); });
        ScriptedMsgBox boxes({MsgBox::Answer::No, MsgBox::Answer::No});
        ScriptedErrorDialog errors;

        ModMain::Main({});

        QVERIFY(errors.Reports.isEmpty());
        // The first text is the conversion question; what follows is the path of a moved book.
        QCOMPARE(boxes.Texts().mid(1), (QStringList{MovedQuestion, NotFound}));
        QCOMPARE(storedLocation(), JetText);
        QCOMPARE(digest(mdb), before);
        // The folder holds only the old file: no new book was written.
        QCOMPARE(QDir(folder_->File(QStringLiteral("DataBase"))).entryList(QDir::Files), QStringList{"DATAB.MDB"});
        QVERIFY(!ModMain::MainWindow());
    }

    // A Jet text naming a file that is not a phone book of the old program:
    // after Yes the person is told in Persian what the file is not, and the
    // start goes on as for a book that moved; no error dialog, no new book.
    void accessFileOfTheWrongKindIsToldAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("says");
        QTest::newRow("Access without tblPhones")
            << QByteArray("tblPhones") << QByteArray("tblOthers")
            << QStringLiteral("اين فايل بانک اطلاعات Access است، ولي دفترچه تلفن نسخه قبلي برنامه نيست:");
        QTest::newRow("not an Access database") << QByteArray("Standard Jet DB") << QByteArray("Standard Txt DB")
                                                << QStringLiteral("اين فايل بانک اطلاعات Access نيست:");
    }
    void accessFileOfTheWrongKindIsToldAtStartUp()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, says);
        const QString mdb = placeAccessBook(3);
        QFile file(mdb);
        QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(mdb));
        const QByteArray bytes = file.readAll().replace(from, to);
        file.seek(0);
        file.write(bytes);
        file.close();
        storeLocation(JetText);
        FrmDataLink::SetPromptForTests([] { return QString(); });
        // Yes asks for the conversion, which fails on the file's kind; No then declines
        // MovedQuestion.
        ScriptedMsgBox boxes({MsgBox::Answer::Yes, MsgBox::Answer::No});
        ScriptedErrorDialog errors;

        ModMain::Main({});

        QVERIFY2(errors.Reports.isEmpty(), qPrintable(errors.Reports.value(0).Description));
        // Four boxes: the conversion question, the text on the file's kind, MovedQuestion and
        // NotFound.
        QCOMPARE(boxes.Texts().size(), 4);
        QCOMPARE(boxes.Asked[1].icon, MsgBox::Icon::Error);
        // The kind comes first, then on its own line the file's native path.
        QCOMPARE(boxes.Asked[1].text, says + QStringLiteral("\r\n") + QDir::toNativeSeparators(mdb));
        QCOMPARE(boxes.Texts().mid(2), (QStringList{MovedQuestion, NotFound}));
        QCOMPARE(storedLocation(), JetText);
        QCOMPARE(QDir(folder_->File(QStringLiteral("DataBase"))).entryList(QDir::Files), QStringList{"DATAB.MDB"});
        QVERIFY(!ModMain::MainWindow());
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << "DataBase/DataB.db" << true;
        // An empty file still counts as existing, and a folder does not.
        QTest::newRow("empty file") << "empty.db" << true;
        QTest::newRow("missing") << "missing.db" << false;
        QTest::newRow("folder") << "DataBase" << false;
        QTest::newRow("empty path") << "" << false;
    }
    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        placeShippedDataBase();
        QFile empty(folder_->File(QStringLiteral("empty.db")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // An empty name is passed on as it is, since joining it to the folder would name the
        // folder itself.
        QCOMPARE(ModMain::FileExists(name.isEmpty() ? name : folder_->File(name)), exists);
    }

    void onlyTheExactSwitchStartsHidden_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        // Only a lone, exact "-auto" starts hidden; other case, extra arguments or another
        // position start shown.
        QTest::newRow("-auto") << QStringList{QStringLiteral("-auto")} << false;
        QTest::newRow("none") << QStringList{} << true;
        QTest::newRow("-AUTO") << QStringList{QStringLiteral("-AUTO")} << true;
        QTest::newRow("-auto and another") << QStringList{QStringLiteral("-auto"), QStringLiteral("/trace")} << true;
        QTest::newRow("another and -auto") << QStringList{QStringLiteral("x"), QStringLiteral("-auto")} << true;
    }
    void onlyTheExactSwitchStartsHidden()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ModMain::Main(arguments);
        QVERIFY(ModMain::MainWindow());
        // Without a notification area a hidden start only minimises.
        QCOMPARE(ModMain::MainWindow()->isVisible() && !ModMain::MainWindow()->isMinimized(), shown);
        QVERIFY(lockTaken());
    }

    // Another copy holds the lock: this one says so, asks that copy to show
    // itself and loads no window. Settings, database and connection come first.
    void secondCopyAsksTheFirstToShowItself()
    {
        // The test holds the lock itself before Main runs, standing for a copy already running.
        InstanceLock first(InstanceName);
        QCOMPARE(first.Take(), InstanceLock::State::Owned);
        QSignalSpy shows(&first, &InstanceLock::ShowRequested);
        placeShippedDataBase();
        ScriptedMsgBox boxes;

        ModMain::Main({});

        QCOMPARE(boxes.Asked.size(), 1);
        QCOMPARE(boxes.Asked.first().text, Running);
        QCOMPARE(boxes.Asked.first().title, QStringLiteral("دفترچه تلفن..."));
        QCOMPARE(boxes.Asked.first().icon, MsgBox::Icon::Information);
        QCOMPARE(boxes.Asked.first().buttons, MsgBox::Buttons::Ok);
        QVERIFY(boxes.Asked.first().rightToLeft);
        QVERIFY(!ModMain::MainWindow());
        QVERIFY(QFile::exists(SettingsPath()));
        QVERIFY(ModMain::DbConnection->IsOpen());
        // The request goes through the socket and is handled in the event loop, so QTRY waits for
        // it.
        QTRY_COMPARE(shows.count(), 1);
        first.Release();
    }

    void showRequestRestoresTheMainWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("minimise");
        QTest::newRow("hidden") << QStringList{QStringLiteral("-auto")} << false;
        QTest::newRow("minimised") << QStringList{} << true;
    }
    // Both a hidden and a minimised window must come back shown and not minimised when a later
    // copy asks.
    void showRequestRestoresTheMainWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, minimise);
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ModMain::Main(arguments);
        QWidget* window = ModMain::MainWindow();
        QVERIFY(window);
        if (minimise)
            window->showMinimized();
        InstanceLock::RequestShow(InstanceName);
        QTRY_VERIFY(window->isVisible() && !window->isMinimized());
    }

    // The exit question runs without the lock; a declined exit takes it back,
    // and the running copy answers show requests again.
    void declinedExitTakesTheLockAgain()
    {
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ModMain::Main({QStringLiteral("-auto")});
        // Release and take again leave the show socket working: the request below arrives and
        // shows the hidden window.
        ModMain::ReleaseInstanceMutex();
        QVERIFY(!lockTaken());
        ModMain::RetakeInstanceMutex();
        QVERIFY(lockTaken());
        InstanceLock::RequestShow(InstanceName);
        QTRY_VERIFY(shownWindow());
    }

    // A copy started during the exit question took the lock: the declined
    // exit cannot take it back and says so through the caller's guard.
    void retakeFindingTheLockTakenFails()
    {
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ModMain::Main({QStringLiteral("-auto")});
        ModMain::ReleaseInstanceMutex();
        InstanceLock later(InstanceName);
        // A later copy owns the lock in the gap, so the retake has nothing to take.
        QCOMPARE(later.Take(), InstanceLock::State::Owned);

        ScriptedErrorDialog errors({ActionCode::Skip});
        // The guard stands in for the main window's close handler; each call gives the line its
        // report would carry.
        Guard g(QStringLiteral("FrmMain"), QStringLiteral("Form_QueryUnload(Sub)"));
        g(9, [] { ModMain::RetakeInstanceMutex(); });
        QCOMPARE(errors.Reports.size(), 1);
        QCOMPARE(errors.Reports.first().Line, 9);
        QVERIFY2(errors.Reports.first().Description.contains(QLatin1String("both copies run")),
                 qPrintable(errors.Reports.first().Description));

        // Once the later copy has gone, the lock comes back.
        later.Release();
        // With the later copy gone the retake succeeds and nothing new is reported.
        g(10, [] { ModMain::RetakeInstanceMutex(); });
        QCOMPARE(errors.Reports.size(), 1);
        QVERIFY(lockTaken());
    }

    // The lock is ours but no later start could reach this copy (the socket's
    // path is too long): said through Main's guard; a skip runs this copy.
    void lockThatNobodyCanReachIsReported()
    {
        // A folder name of 120 characters makes the socket's path longer than a Unix socket
        // address holds, while mode 0700 keeps the folder usable as the runtime folder.
        const QString deep = runtime_->filePath(QString(120, QLatin1Char('r')));
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", deep.toUtf8());
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors({ActionCode::Skip});
        ModMain::Main({});
        QCOMPARE(errors.Reports.size(), 1);
        QCOMPARE(errors.Reports.first().Procedure, QStringLiteral("Main(Sub)"));
        QCOMPARE(errors.Reports.first().Line, 38);
        QVERIFY2(errors.Reports.first().Description.contains(QLatin1String("cannot bring its window to the front")),
                 qPrintable(errors.Reports.first().Description));
        QVERIFY(shownWindow());
        QVERIFY(lockTaken());
    }

    // Taking the lock again after its socket failed keeps the lock and
    // listens: it is no other copy's.
    void takeAfterTheSocketFailedListens()
    {
        // Nobody can listen where a folder stands, until it is gone.
        const QString blocker = runtime_->filePath(InstanceName + QStringLiteral(".socket"));
        // A folder standing at the socket's path stops the lock from listening.
        QVERIFY(QDir().mkdir(blocker));
        InstanceLock lock(InstanceName);
        // Take throws, yet the lock file stays held, as the check below shows.
        QVERIFY_THROWS_EXCEPTION(Failure, lock.Take());
        QVERIFY(lockTaken());
        QVERIFY(QDir().rmdir(blocker));
        // A second Take on the same object reports Owned and now listens, since the blocker is
        // gone.
        QCOMPARE(lock.Take(), InstanceLock::State::Owned);
        QSignalSpy shows(&lock, &InstanceLock::ShowRequested);
        InstanceLock::RequestShow(InstanceName);
        QTRY_COMPARE(shows.count(), 1);
    }

    // Retry after the socket failed tries the socket again: the program runs
    // and later starts reach it.
    void retryAfterTheSocketFailedListensAgain()
    {
        const QString blocker = runtime_->filePath(InstanceName + QStringLiteral(".socket"));
        QVERIFY(QDir().mkdir(blocker));
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        // Retry is answered once; WhileOpen removes the blocker while the error dialog is open, so
        // the retried socket is made.
        ScriptedErrorDialog errors({ActionCode::Retry});
        errors.WhileOpen = [&] { QDir().rmdir(blocker); };
        ModMain::Main({QStringLiteral("-auto")});
        QCOMPARE(errors.Reports.size(), 1);
        QCOMPARE(errors.Reports.first().Line, 38);
        QCOMPARE(boxes.Texts(), QStringList());
        QVERIFY(ModMain::MainWindow());
        QVERIFY(lockTaken());
        InstanceLock::RequestShow(InstanceName);
        QTRY_VERIFY(shownWindow());
    }

    // Without a runtime folder that is ours alone, the lock and the socket go
    // to a private folder in the user's data folder, made for this user only.
    void runtimeFolderNotOursAloneIsNotUsed_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("owner");
        // Each row gives a runtime folder the program must refuse: unset, missing, writable by
        // others or by the group, or owned by another user.
        QTest::newRow("unset") << QString() << 0700 << ::geteuid();
        QTest::newRow("missing") << QStringLiteral("missing") << 0700 << ::geteuid();
        QTest::newRow("writable by others") << QStringLiteral("shared") << 01777 << ::geteuid();
        QTest::newRow("writable by the group") << QStringLiteral("group") << 0770 << ::geteuid();
        QTest::newRow("another user's") << QStringLiteral("theirs") << 0700 << uint(65534);
    }
    void runtimeFolderNotOursAloneIsNotUsed()
    {
        QFETCH(QString, runtime);
        QFETCH(int, mode);
        QFETCH(uint, owner);
        const QString given = runtime.isEmpty() ? QString() : runtime_->filePath(runtime);
        if (runtime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", given.toUtf8());
            if (runtime != QLatin1String("missing")) {
                QVERIFY(QDir().mkdir(given));
                QVERIFY(::chmod(QFile::encodeName(given).constData(), mode_t(mode)) == 0);
                // Giving a folder away needs root; without it the row is skipped.
                if (owner != ::geteuid() && ::chown(QFile::encodeName(given).constData(), owner, owner) != 0)
                    QSKIP("only root can give a folder to another user");
            }
        }
        // A private folder left with too wide a mode is narrowed.
        const QString data = data_->filePath(QCoreApplication::applicationName());
        const QString run = data + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(run));
        QVERIFY(::chmod(QFile::encodeName(run).constData(), 0755) == 0);
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ScriptedErrorDialog errors;

        ModMain::Main({QStringLiteral("-auto")});

        QCOMPARE(boxes.Texts(), QStringList());
        QVERIFY(errors.Reports.isEmpty());
        QVERIFY(QFile::exists(run + QLatin1Char('/') + InstanceName + QStringLiteral(".lock")));
        QVERIFY(!QFile::exists(given + QLatin1Char('/') + InstanceName + QStringLiteral(".lock")));
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(run).constData(), &info) == 0);
        // Only the permission bits (07777) are compared, so the file type bits in st_mode do not
        // matter.
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QVERIFY(lockTaken());
        InstanceLock::RequestShow(InstanceName);
        QTRY_VERIFY(shownWindow());
    }

    // The main window's close gives the lock up while it asks, and takes it
    // again when the user stays.
    void declinedCloseOfTheWindowKeepsTheLock()
    {
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        ModMain::Main({});
        bool freeWhileAsked = false;
        // This responder answers in place of the scripted queue and records whether the lock was
        // free while the exit question was asked.
        MsgBox::SetResponder([&](const MsgBox::Request&) {
            freeWhileAsked = !lockTaken();
            return MsgBox::Answer::No;
        });
        // A No to the exit question keeps the window open, so close returns false.
        QVERIFY(!ModMain::MainWindow()->close());
        QVERIFY(freeWhileAsked);
        QVERIFY(lockTaken());
        QVERIFY(shownWindow());
    }

    void staleLockOfAKilledCopyDoesNotBlock()
    {
        placeShippedDataBase();
        ScriptedMsgBox boxes;
        // The child takes the lock through IsFirstInstance and is killed with no clean-up, so its
        // lock file and socket file stay behind.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ModMain::IsFirstInstance();
            raise(SIGKILL);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(QFile::exists(runtime_->filePath(InstanceName + QStringLiteral(".lock"))));

        // Start-up must ask nothing about a running copy, even though the killed copy's files are
        // still there.
        ModMain::Main({QStringLiteral("-auto")});
        QCOMPARE(boxes.Texts(), QStringList());
        QVERIFY(ModMain::MainWindow());
        // The socket file the killed copy left is replaced: requests arrive.
        InstanceLock::RequestShow(InstanceName);
        QTRY_VERIFY(shownWindow());
    }

    void lockThatCannotBeMadeRunsUnprotected()
    {
        // Neither the runtime folder nor the private folder in the user's
        // data folder can be made below a plain file.
        QFile blocker(runtime_->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        placeShippedDataBase();
        qputenv("XDG_RUNTIME_DIR", (blocker.fileName() + QStringLiteral("/runtime")).toUtf8());
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        ScriptedMsgBox boxes;
        ModMain::Main({});
        QCOMPARE(boxes.Asked.size(), 1);
        const MsgBox::Request& asked = boxes.Asked.first();
        // This single English box is the only report; the program then runs without the lock, and
        // the window shows.
        QCOMPARE(asked.text,
                 QStringLiteral("The mechanism to ensure only one instance of this app has failed for unknown reasons."));
        QCOMPARE(asked.title, QStringLiteral("Error"));
        QCOMPARE(asked.icon, MsgBox::Icon::Error);
        QCOMPARE(asked.buttons, MsgBox::Buttons::Ok);
        QVERIFY(!asked.rightToLeft);
        QVERIFY(shownWindow());
    }
};

// QTEST_MAIN makes a full application, since these tests show real windows.
QTEST_MAIN(TstModMain)
#include "tst_ModMain.moc"
