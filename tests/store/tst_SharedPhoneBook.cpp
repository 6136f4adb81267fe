/*
 * Tests phone books kept on the test server started by PgTestServer. They cover creating and
 * opening a book, the rights of a desk role, order and case-free finding, and two desks seeing
 * each other's changes. They also cover racing saves of one name, and how desks recover when the
 * server restarts, halts or loses its processes. Failures are shown through the scripted dialog
 * started in init. cleanup requires that none was unexpected, so tests that provoke reports take
 * them from dialog_->Reports or clear them. PhoneBook objects signal changes and reconnects; a
 * bare Connection calls listeners instead.
 */
#include "ContactOracle.h"
#include "ErrorDialogFixture.h"
#include "PgTestServer.h"
#include "ScriptedErrorDialog.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "search/ContactHits.h"
#include "search/ContactSearch.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/ContactColumns.h"
#include "store/book/Engines.h"
#include "store/book/PhoneBook.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"

#include <QSignalSpy>
#include <QTest>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QUuid>
#include <QThread>

#include <sys/types.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

class TstSharedPhoneBook : public QObject
{
    Q_OBJECT
private slots:
    void init() { dialog_.Start(); }
    void cleanup() { VERIFY_NO_UNEXPECTED_ERROR(dialog_); }

    void createsOnceAndRefusesAgain()
    {
        const QString text = PgTestServer::NewDatabase();
        // Create builds the tables in an empty database and returns a message naming tblPhones.
        const QString said = Engines::Create(text);
        QVERIFY2(said.contains(QLatin1String("tblPhones")), qPrintable(said));
        Connection desk;
        desk.Open(text);
        QVERIFY(desk.IsServer());
        Recordset rs;
        data_.GetAllCats(rs, desk);
        QStringList categories;
        for (; !rs.EOF(); rs.MoveNext())
            categories << rs.Fields(Schema::CatName).toString();
        // The four categories a new book holds, in the order GetAllCats returns them.
        QCOMPARE(categories, (QStringList{QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("همکاران"),
                                          QStringLiteral("خدمات")}));
        try {
            // A second Create is refused with a message saying the book is already there. The
            // category count staying at four shows nothing was added twice.
            Engines::Create(text);
            QFAIL("a second creation was not refused");
        } catch (const Failure& failure) {
            QVERIFY2(failure.Description().contains(QLatin1String("already")), qPrintable(failure.Description()));
        }
        data_.GetAllCats(rs, desk);
        QCOMPARE(rs.RecordCount(), 4);
    }

    void openingNeverCreates()
    {
        Connection desk;
        try {
            // Opening an empty database fails with NoPhoneBook and leaves the connection closed;
            // only Create builds the tables.
            desk.Open(PgTestServer::NewDatabase());
            QFAIL("an empty database opened as a phone book");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Number(), DataErrors::NoPhoneBook);
        }
        QVERIFY(!desk.IsOpen());
    }

    // The desks' role, granted as the README shows, changes contacts,
    // categories and field titles but not the tables.
    void aDeskChangesContactsButNotTheTables()
    {
        const QString owner = PgTestServer::NewPhoneBook();
        // The role name comes from a fresh UUID, so each run makes a role no earlier run made.
        const QString role = QStringLiteral("desk_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // The role gets only data rights on the three tables, plus the sequences the inserts draw
        // IDs from.
        PgTestServer::Administer(owner, {QStringLiteral("CREATE ROLE %1 LOGIN").arg(role),
                                         QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON tblPhones, tblCategory, "
                                                        "tblFieldName TO %1").arg(role),
                                         QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role)});
        // The owner's connection text with the role as its user, so the desk holds only the
        // granted rights.
        ConnectionParts parts = ParseConnectionText(owner);
        parts.UserID = role;
        PhoneBook desk;
        desk.Open(ServerConnectionTextFor(parts));
        data_.AddCategory(QStringLiteral("مشتريان"), desk.Xcon());
        QVERIFY(data_.AddContact(data_.GetCatID(QStringLiteral("مشتريان"), desk.Xcon()), QStringLiteral("شرکت نمونه"),
                                 {}, {{1, QStringLiteral("021")}}, desk.Xcon()));
        data_.EditFields(QStringLiteral("تلفن ثابت"), 1, 1, true, desk.Xcon());
        // Dropping or altering a table fails for the role.
        QVERIFY(!QSqlQuery(desk.Xcon().Database()).exec(QStringLiteral("DROP TABLE tblPhones")));
        QVERIFY(!QSqlQuery(desk.Xcon().Database()).exec(QStringLiteral("ALTER TABLE tblPhones ADD COLUMN x int")));
        Recordset rs;
        QVERIFY(data_.CheckFoundName(QStringLiteral("شرکت نمونه"), rs, desk.Xcon()));
    }

    void listsInPersianOrderAndFindsWithoutCase()
    {
        Connection desk;
        desk.Open(PgTestServer::NewPhoneBook());
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), desk);
        for (const char* name : {"گلناز", "Zahra", "آرش", "پرویز", "ژیلا", "بهرام", "چنگیز", "كاظم", "يوسف", "ali"})
            QVERIFY(data_.AddContact(family, QString::fromUtf8(name), {}, {{1, QStringLiteral("021")}}, desk));
        Recordset rs;
        data_.GetAllPhones(rs, desk);
        QStringList names;
        for (; !rs.EOF(); rs.MoveNext())
            names << rs.Fields(Schema::Name).toString();
        // Persian names sort before Latin ones, and the Latin ones ignore case, so ali comes
        // before Zahra.
        QCOMPARE(names.join(QLatin1Char(' ')),
                 QStringLiteral("آرش بهرام پرویز چنگیز ژیلا كاظم گلناز يوسف ali Zahra"));
        QVERIFY(data_.CheckFoundName(QStringLiteral("ALI"), rs, desk));
        QVERIFY(ContactOracle::SearchName(QStringLiteral("ZAH"), rs, desk));
        // Ali is refused because ali is already there: a name is taken whatever its case.
        QVERIFY(!data_.AddContact(family, QStringLiteral("Ali"), {}, {}, desk));
    }

    // Two desks on one phone book: one's changes reach the other, a contact
    // changed or deleted since it was shown is never overwritten, a category
    // deleted under an add refuses the add.
    void twoDesks()
    {
        const QString text = PgTestServer::NewPhoneBook();
        PhoneBook first, second;
        first.Open(text);
        second.Open(text);
        // The spies watch the second desk, so the first desk's changes are seen arriving.
        QSignalSpy heard(&second, &PhoneBook::ContactsChanged);
        QSignalSpy definitions(&second, &PhoneBook::DefinitionsChanged);
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), first.Xcon());
        QVERIFY(data_.AddContact(family, QStringLiteral("مريم"), {}, {{1, QStringLiteral("1")}}, first.Xcon()));
        const qint64 id = first.Xcon().LastInsertID();
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 2000);
        // ContactsChanged carries the list of changed IDs, here only the one added.
        QCOMPARE(heard.first().first().value<QList<qint64>>(), QList<qint64>{id});

        // Both desks show the contact; the first saves a change.
        const ShownContact shown = showing(id, second.Xcon());
        QCOMPARE(data_.EditShownContact(QStringLiteral("مريم"), id, {}, {{1, QStringLiteral("2")}}, showing(id, first.Xcon()),
                                        first.Xcon()),
                 EditResult::Saved);
        // The second desk's save over its old copy is refused, and the stored field stays at the
        // first desk's value.
        QCOMPARE(data_.EditShownContact(QStringLiteral("مريم"), id, {}, {{1, QStringLiteral("3")}}, shown, second.Xcon()),
                 EditResult::ChangedElsewhere);
        Recordset rs;
        data_.GetNameInfo(id, rs, second.Xcon());
        QCOMPARE(rs.Fields(Schema::Field(1)).toString(), QStringLiteral("2"));

        const ShownContact latest = showing(id, second.Xcon());
        data_.DeletePhone(id, first.Xcon());
        // A contact deleted since it was shown is reported as Deleted, not written again.
        QCOMPARE(data_.EditShownContact(QStringLiteral("مريم"), id, {}, {}, latest, second.Xcon()), EditResult::Deleted);

        const qint64 services = data_.GetCatID(QStringLiteral("خدمات"), second.Xcon());
        data_.DeleteCategory(services, first.Xcon());
        // The add waits until the second desk has heard the category is gone.
        QTRY_VERIFY_WITH_TIMEOUT(definitions.size() > 0, 2000);
        QVERIFY(!data_.AddContact(services, QStringLiteral("نادر"), {}, {}, second.Xcon()));
        // The refused add makes exactly one report, CategoryGone, naming the procedure it came
        // from.
        QCOMPARE(dialog_->Reports.size(), 1);
        const ReportedFailure refused = dialog_->Reports.takeFirst();
        QCOMPARE(refused.Number, DataErrors::CategoryGone);
        QCOMPARE(refused.Procedure, QStringLiteral("AddContact(Function)"));
        QVERIFY(!data_.CheckFoundName(QStringLiteral("نادر"), rs, first.Xcon()));
    }

    // The same new name saved at several desks at the same moment: one desk
    // adds it, the others are told the name is taken.
    void racingDuplicateSaves()
    {
        const QString text = PgTestServer::NewPhoneBook();
        // Four desks race over 25 rounds; added counts, for each round, how many desks' adds
        // succeeded.
        constexpr int Desks = 4, Rounds = 25;
        std::atomic<int> added[Rounds] = {};
        // The barrier releases all desks into each round together, so saves of one name overlap.
        std::barrier start(Desks);
        // Each desk a thread of Qt's, whose connection listens for changes.
        std::vector<std::unique_ptr<QThread>> desks;
        for (int d = 0; d < Desks; ++d)
            desks.emplace_back(QThread::create([&] {
                // Each thread opens its own Connection and ClsDataBase, so no connection is used
                // by two threads.
                Connection desk;
                desk.Open(text);
                ClsDataBase data;
                const qint64 family = data.GetCatID(QStringLiteral("خانواده"), desk);
                for (int round = 0; round < Rounds; ++round) {
                    start.arrive_and_wait();
                    if (data.AddContact(family, QStringLiteral("همنام %1").arg(round), {}, {}, desk))
                        ++added[round];
                }
            }));
        for (const auto& desk : desks)
            desk->start();
        for (const auto& desk : desks)
            desk->wait();
        Connection check;
        check.Open(text);
        Recordset rs;
        for (int round = 0; round < Rounds; ++round) {
            // Each round ends with exactly one success and exactly one stored contact of that
            // name.
            QCOMPARE(added[round].load(), 1);
            data_.CheckFoundName(QStringLiteral("همنام %1").arg(round), rs, check);
            QCOMPARE(rs.RecordCount(), 1);
        }
    }

    // The server restarted under a running desk: the next statement goes
    // through on a connection made again, without a word.
    void aRestartCostsTheNextStatementNothing()
    {
        const QString text = PgTestServer::NewPhoneBook();
        PhoneBook desk;
        desk.Open(text);
        QSignalSpy reconnected(&desk, &PhoneBook::Reconnected);
        // The restart happens with no statement running. The next add must then succeed with no
        // report, as cleanup checks, and Reconnected is sent once.
        PgTestServer::Restart();
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), desk.Xcon());
        QVERIFY(data_.AddContact(family, QStringLiteral("پس از راه اندازي"), {}, {}, desk.Xcon()));
        QTRY_COMPARE(reconnected.size(), 1);
    }

    // Desks that ask nothing of the server while it restarts make their
    // connections again by themselves and listen again: a contact added at
    // one after the restart reaches the other, once.
    void idleDesksListenAgainAfterARestart()
    {
        const QString text = PgTestServer::NewPhoneBook();
        PhoneBook first, second;
        first.Open(text);
        second.Open(text);
        QSignalSpy firstBack(&first, &PhoneBook::Reconnected), secondBack(&second, &PhoneBook::Reconnected);
        PgTestServer::Restart();
        // Both desks must reconnect without being asked, within ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(firstBack.size() == 1 && secondBack.size() == 1, 10000);
        QSignalSpy heard(&second, &PhoneBook::ContactsChanged);
        QVERIFY(data_.AddContact(data_.GetCatID(QStringLiteral("خانواده"), first.Xcon()), QStringLiteral("تازه"), {},
                                 {}, first.Xcon()));
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 2000);
        // A half-second more wait lets a second delivery of the change show up if it came.
        QTest::qWait(500);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().first().value<QList<qint64>>(), QList<qint64>{first.Xcon().LastInsertID()});
    }

    // A connection made again several times hears each change made at
    // another desk once, not once for every making.
    void aChangeIsHeardOnceAfterManyReconnects()
    {
        const QString text = PgTestServer::NewPhoneBook();
        Connection first, second;
        first.Open(text);
        second.Open(text);
        int reconnected = 0;
        QList<qint64> heard;
        // The first listener records changed IDs and the third counts reconnects; the other two
        // are left empty.
        second.SetListeners({[&](qint64 ID, bool) { heard << ID; }, {}, [&] { ++reconnected; }, {}});
        // Three reconnects in a row; none may leave an extra listener behind, or the change below
        // would be heard more than once.
        for (int n = 0; n < 3; ++n)
            second.Reconnect();
        QCOMPARE(reconnected, 3);
        QVERIFY(
            data_.AddContact(data_.GetCatID(QStringLiteral("خانواده"), first), QStringLiteral("يکبار"), {}, {}, first));
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 2000);
        QTest::qWait(500);
        QCOMPARE(heard, QList<qint64>{first.LastInsertID()});
    }

    // A server that stays away: a statement fails in words that name it, a
    // search says so once however often it is asked, and once the server is
    // back Retry goes through and the search finds what was added meanwhile.
    void aLostServerAndItsReturn()
    {
        const QString text = PgTestServer::NewPhoneBook();
        PhoneBook desk;
        desk.Open(text);
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), desk.Xcon());
        // With the server halted, three searches typed in turn must report the loss once and find
        // nothing.
        PgTestServer::Halt();
        ContactSearch search(desk);
        QSignalSpy lost(&search, &ContactSearch::ServerLost);
        QSignalSpy found(&search, &ContactSearch::Found);
        for (const QString& typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}) {
            search.Search(typed);
            QTest::qWait(200);
        }
        QCOMPARE(lost.size(), 1);
        QCOMPARE(found.size(), 0);

        // The dialog answers Retry and resumes the server while it is open, so the add goes
        // through after one report.
        dialog_->Answers = {ActionCode::Retry};
        dialog_->WhileOpen = [] { PgTestServer::Resume(); };
        QVERIFY(data_.AddContact(family, QStringLiteral("بازگشت"), {}, {{1, QStringLiteral("0912")}}, desk.Xcon()));
        QCOMPARE(dialog_->Reports.size(), 1);
        const ReportedFailure away = dialog_->Reports.takeFirst();
        QCOMPARE(away.Number, DataErrors::ServerNotReached);
        // The report names the database of the connection text.
        QVERIFY2(away.Description.contains(ParseConnectionText(text).Database), qPrintable(away.Description));

        // Waits for a Found that carries this search's ticket first and true third; its hits hold
        // the one contact added on retry.
        const quint64 ticket = search.Search(QStringLiteral("0912"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !found.isEmpty() && found.last().at(0).toULongLong() == ticket && found.last().at(2).toBool(), 10000);
        QCOMPARE(found.last().at(1).value<ContactHits>().Count(), 1);
        // The server's return brings no second ServerLost.
        QCOMPARE(lost.size(), 1);
    }

    // No text of a server holds a NUL character: a value with one is
    // refused in Persian before it is sent, and nothing is written.
    void aNulInAValueIsRefused()
    {
        const QString text = PgTestServer::NewPhoneBook();
        Connection desk;
        desk.Open(text);
        const QString nul = QStringLiteral("علي") + QChar(0) + QStringLiteral("رضا");
        // A NUL in the name and a NUL in field 3 are each refused with NulInText, and their
        // messages mention NUL.
        QVERIFY(!data_.AddContact(1, nul, {}, {}, desk));
        QVERIFY(!data_.AddContact(1, QStringLiteral("بابک"), {}, {{3, nul}}, desk));
        QCOMPARE(dialog_->Reports.size(), 2);
        for (const ReportedFailure& refused : std::as_const(dialog_->Reports)) {
            QCOMPARE(refused.Number, DataErrors::NulInText);
            QVERIFY2(refused.Description.contains(QStringLiteral("NUL")), qPrintable(refused.Description));
        }
        dialog_->Reports.clear();
        Recordset rs;
        data_.GetAllPhones(rs, desk);
        // A new book holds no contacts, so an empty list shows neither refused add wrote anything.
        QCOMPARE(rs.RecordCount(), 0);
    }

    // Saves go on while the server process of the desk is killed: each save
    // is either whole in the phone book or reported, never half written, and
    // every save the desk was told of is there.
    void savesWhileTheServerProcessIsKilled()
    {
        const QString text = PgTestServer::NewPhoneBook();
        Connection desk;
        desk.Open(text);
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), desk);
        // Every field is filled, so a half-written row would show a field without its value.
        FieldValues fields;
        for (int n = 1; n <= Schema::FieldCount; ++n)
            fields << qMakePair(n, QStringLiteral("مقدار %1").arg(n));
        // The dialog is set to Leave after each report, so failed saves are not retried.
        dialog_->Afterwards = ScriptedErrorDialog::Leave;
        // The killer waits 150 ms, then kills every server process serving the book, in the middle
        // of 600 ms of saves.
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            for (qint64 pid : PgTestServer::BackendsOf(text))
                ::kill(pid_t(pid), SIGKILL);
        });
        QStringList acknowledged;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < 600; ++i) {
            const QString name = QStringLiteral("تماس %1").arg(i);
            // Only names whose AddContact returned true count as acknowledged.
            if (data_.AddContact(family, name, QStringLiteral("شرح"), fields, desk))
                acknowledged << name;
        }
        killer.join();
        // At least one save must have failed, or the kill never met a save.
        QVERIFY2(!dialog_->Reports.isEmpty(), "no save failed while the server process was killed");
        dialog_->Reports.clear();
        // The check waits until the server takes connections again.
        PgTestServer::WaitUntilReady();

        Connection check;
        check.Open(text);
        Recordset rs;
        data_.GetAllPhones(rs, check);
        QStringList stored;
        // Every stored row must have all fields and the description, and every acknowledged name
        // must be stored. Saves that were reported may or may not be there.
        for (; !rs.EOF(); rs.MoveNext()) {
            stored << rs.Fields(Schema::Name).toString();
            for (int n = 1; n <= Schema::FieldCount; ++n)
                QCOMPARE(rs.Fields(Schema::Field(n)).toString(), QStringLiteral("مقدار %1").arg(n));
            QCOMPARE(rs.Fields(Schema::Description).toString(), QStringLiteral("شرح"));
        }
        for (const QString& name : std::as_const(acknowledged))
            QVERIFY2(stored.contains(name), qPrintable(name));
    }

    // Retry while the server is still recovering from a killed process fails
    // again, and goes through once the server takes connections.
    void retryUntilTheServerIsBack()
    {
        const QString text = PgTestServer::NewPhoneBook();
        PhoneBook desk;
        desk.Open(text);
        for (qint64 pid : PgTestServer::BackendsOf(text))
            ::kill(pid_t(pid), SIGKILL);
        // The server's recovery takes a moment, longer on a busy machine.
        constexpr int Tries = 600;
        // Up to 600 Retry answers with 100 ms in each dialog, about a minute for the server to
        // recover.
        dialog_->Answers = QList<int>(Tries, ActionCode::Retry);
        dialog_->WhileOpen = [] { QThread::msleep(100); };
        // The lookup meets the killed connection and is retried through the dialog until it goes
        // through.
        const qint64 family = data_.GetCatID(QStringLiteral("خانواده"), desk.Xcon());
        QVERIFY(!dialog_->Reports.isEmpty());
        // Fewer reports than answers means a retry went through before the answers ran out.
        QVERIFY2(dialog_->Reports.size() < Tries, qPrintable(dialog_->Reports.last().Description));
        dialog_->Reports.clear();
        QVERIFY(family > 0);
        PgTestServer::WaitUntilReady();
    }

    // A desk whose server connection was killed makes it again before its
    // next statement, which goes through.
    void aKilledConnectionIsMadeAgain()
    {
        const QString text = PgTestServer::NewPhoneBook();
        PhoneBook desk;
        desk.Open(text);
        QSignalSpy reopened(&desk, &PhoneBook::Reopened);
        for (qint64 pid : PgTestServer::BackendsOf(text))
            ::kill(pid_t(pid), SIGKILL);
        // Once the server is ready, the next read goes through on a connection made again, reads
        // the four categories, and Reopened is sent.
        PgTestServer::WaitUntilReady();
        Recordset rs;
        data_.GetAllCats(rs, desk.Xcon());
        QVERIFY(rs.IsOpen());
        QCOMPARE(rs.RecordCount(), 4);
        QTRY_VERIFY(reopened.size() > 0);
    }

private:
    // Reads the contact's row as a ShownContact, the copy EditShownContact compares with what is
    // stored when it saves.
    ShownContact showing(qint64 id, Connection& desk)
    {
        Recordset rs;
        data_.GetNameInfo(id, rs, desk);
        return ContactColumns(rs).At(rs);
    }

    ClsDataBase data_;
    ErrorDialogFixture dialog_;
};

QTEST_GUILESS_MAIN(TstSharedPhoneBook)
#include "tst_SharedPhoneBook.moc"
