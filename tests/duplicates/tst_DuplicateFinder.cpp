/*
 * Feeds hand-built contacts to DuplicateFinder and checks the groups it returns: the contact IDs
 * each group holds, whether it is weak, and for each shared key its reason, its normalized text
 * and the contacts sharing it. Each contact is built as the search's reader would give it, with
 * its name and other texts folded and separated by NUL bytes. Names, numbers and e-mail addresses
 * link contacts, and the links join transitively into one strong group. A key shared by
 * SwitchboardContacts contacts makes a weak group, listed after the strong ones. Two finders can
 * be filled apart and merged with Take before grouping.
 */
#include "duplicates/DuplicateFinder.h"
#include "text/SearchFold.h"

#include <QTest>

#include <algorithm>

namespace {

using Reason = DuplicateGroup::Reason;
using IDs = std::vector<qint64>;

// A contact as the search's reader gives it: a null name, then its other
// texts, each folded.
ContactText contact(qint64 id, const QString& name, const QStringList& texts = {})
{
    // A null QString marks a contact without a name: NameNull is set and the name is left out of
    // Text, so only its other texts can link it. Each text is folded from its UTF-8 bytes and
    // ended with a NUL. For example, name "A" with text "x" gives fold(A), NUL, fold(x), NUL.
    ContactText c;
    c.ID = id;
    c.NameNull = name.isNull();
    c.Name = name.toStdString();
    for (const QString& t : (name.isNull() ? QStringList() : QStringList{name}) + texts) {
        SearchFold::Append(c.Text, t.toUtf8().constData(), std::size_t(t.toUtf8().size()));
        c.Text.push_back('\0');
    }
    return c;
}

// Each call builds a fresh finder, so no contacts carry over between calls.
std::vector<DuplicateGroup> groupsOf(const std::vector<ContactText>& contacts)
{
    DuplicateFinder finder;
    for (const ContactText& c : contacts)
        finder.Add(c);
    return finder.Groups();
}

} // namespace

// QTest::addColumn needs these column types registered as metatypes.
Q_DECLARE_METATYPE(Reason)
Q_DECLARE_METATYPE(ContactText)

class tst_DuplicateFinder : public QObject
{
    Q_OBJECT

private slots:
    void aPairIsFoundWithItsReason_data();
    void aPairIsFoundWithItsReason();
    void textsThatAreNoKeyJoinNoOne_data();
    void textsThatAreNoKeyJoinNoOne();
    void linksJoinIntoOneGroup();
    void aNumberWrittenTwiceIsOneContacts();
    void aSwitchboardAloneMakesAWeakGroupShownLast_data();
    void aSwitchboardAloneMakesAWeakGroupShownLast();
    void aSwitchboardAmongStrongLinksAddsNoGroup();
    void twoOfficesStayTwoGroups();
    void contactsOfTwoFindersAreGroupedTogether();
};

void tst_DuplicateFinder::aPairIsFoundWithItsReason_data()
{
    QTest::addColumn<ContactText>("a");
    QTest::addColumn<ContactText>("b");
    QTest::addColumn<Reason>("why");
    QTest::addColumn<QString>("shared");
    const QString ali = QStringLiteral("علي رضايي");
    // Two spellings of one name, differing in letter forms and in the gap between the words, still
    // match. The shared text is the first contact's name as written.
    QTest::newRow("name in other letters")
        << contact(1, ali) << contact(2, QStringLiteral("علی‌رضایی")) << Reason::Name << ali;
    const auto number = [](qint64 id, const QString& written) {
        return contact(id, QStringLiteral("person %1").arg(id), {written});
    };
    // Numbers are compared by their digits alone; spaces, dashes and brackets drop out.
    QTest::newRow("spaced and bare") << number(1, "0912 345 6789") << number(2, "09123456789") << Reason::Number
                                     << "09123456789";
    // A leading +98 becomes 0, so this number meets the local form at 09123456789.
    QTest::newRow("country code") << number(1, "+98 912-345-6789") << number(2, "(0912) 345 6789") << Reason::Number
                                  << "09123456789";
    // 0098 is treated like +98, and Persian digits are read as ASCII digits.
    QTest::newRow("00 and Persian digits")
        << number(1, "0098 912 345 6789") << number(2, "۰۹۱۲۳۴۵۶۷۸۹") << Reason::Number << "09123456789";
    // Another country's code is kept as bare digits: +49 30 1234567 and 49301234567 both give
    // 49301234567.
    QTest::newRow("other country") << number(1, "+49 30 1234567") << number(2, "49301234567") << Reason::Number
                                   << "49301234567";
    // The number is found inside surrounding text; the short extension after it is not part of the
    // key.
    QTest::newRow("among other text") << number(1, "office: 021-8877 6655, ext. 12") << number(2, "02188776655")
                                      << Reason::Number << "02188776655";
    // Addresses are lowercased, and a trailing full stop is dropped.
    QTest::newRow("e-mail in other case")
        << contact(1, "Ali", {"Ali.Rezaei@Example.COM"}) << contact(2, "A. R.", {"home: ali.rezaei@example.com."})
        << Reason::Email << "ali.rezaei@example.com";
    // Contacts without names are still linked by their numbers.
    QTest::newRow("no name, one number") << contact(1, QString(), {"09123456789"})
                                         << contact(2, QString(), {"0912 345 6789"}) << Reason::Number << "09123456789";
}

void tst_DuplicateFinder::aPairIsFoundWithItsReason()
{
    QFETCH(ContactText, a);
    QFETCH(ContactText, b);
    QFETCH(Reason, why);
    QFETCH(QString, shared);
    // Contact 3 sits between the pair with a number no one else has, and must stay out of every
    // group.
    const std::vector<DuplicateGroup> groups = groupsOf({a, contact(3, "Someone else", {"0935 000 1111"}), b});
    QCOMPARE(groups.size(), 1u);
    QCOMPARE(groups[0].IDs, (IDs{1, 2}));
    QVERIFY(!groups[0].Weak);
    QCOMPARE(groups[0].Shares.size(), 1u);
    QCOMPARE(groups[0].Shares[0].Why, why);
    QCOMPARE(QString::fromStdString(groups[0].Shares[0].Text), shared);
    QCOMPARE(groups[0].Shares[0].IDs, (IDs{1, 2}));
}

// Each row holds two texts that look alike but must link no one. They cover numbers too short to
// be keys, dates in either order, numbers one digit apart, addresses missing a domain or a user,
// and a leading 98 without + or 00, which is not read as a country code, so 98912… and 0912…
// differ.
void tst_DuplicateFinder::textsThatAreNoKeyJoinNoOne_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("short number") << "12 34 56"
                                  << "123456";
    QTest::newRow("birthday") << "1360/01/15"
                              << "1360/01/15";
    QTest::newRow("birthday, day first") << "15-1-1360"
                                         << "15.1.1360";
    QTest::newRow("one digit apart") << "09123456789"
                                     << "09123456780";
    QTest::newRow("address without domain") << "ali@localhost"
                                            << "ali@localhost";
    QTest::newRow("address without user") << "@example.com"
                                          << "@example.com";
    QTest::newRow("98 with neither + nor 00") << "98 912 345 6789"
                                              << "0912 345 6789";
}

void tst_DuplicateFinder::textsThatAreNoKeyJoinNoOne()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // The two contacts have different names, so an empty result shows that the texts linked
    // nobody.
    QVERIFY(groupsOf({contact(1, "One", {a}), contact(2, "Two", {b})}).empty());
}

// A name joins the first two, a number the second and third: one group of
// three with both reasons, each naming its own contacts.
void tst_DuplicateFinder::linksJoinIntoOneGroup()
{
    // Name matching ignores case, and the e-mail links 9 and 11 despite its capitals.
    const std::vector<DuplicateGroup> groups = groupsOf({
        contact(5, "Kaveh Amini", {"0912 111 2233"}),
        contact(7, "kaveh amini"),
        contact(9, "Amini's office", {"+98 912 111 2233", "kaveh@example.com"}),
        contact(11, "Shirin", {"KAVEH@example.com"}),
    });
    QCOMPARE(groups.size(), 1u);
    QCOMPARE(groups[0].IDs, (IDs{5, 7, 9, 11}));
    // Each share lists only the contacts holding its key, not the whole group. Here the shares
    // come as Name, Number, then Email, and the name keeps the first contact's spelling.
    QCOMPARE(groups[0].Shares.size(), 3u);
    QCOMPARE(groups[0].Shares[0].Why, Reason::Name);
    QCOMPARE(QString::fromStdString(groups[0].Shares[0].Text), QStringLiteral("Kaveh Amini"));
    QCOMPARE(groups[0].Shares[0].IDs, (IDs{5, 7}));
    QCOMPARE(groups[0].Shares[1].Why, Reason::Number);
    QCOMPARE(groups[0].Shares[1].IDs, (IDs{5, 9}));
    QCOMPARE(groups[0].Shares[2].Why, Reason::Email);
    QCOMPARE(groups[0].Shares[2].IDs, (IDs{9, 11}));
}

// A contact that writes its number in two forms is neither its own
// duplicate nor two of the contacts that make a switchboard.
void tst_DuplicateFinder::aNumberWrittenTwiceIsOneContacts()
{
    // Both forms reduce to one key, so a lone contact holding it twice shares nothing with anyone.
    const ContactText twice = contact(1, "Arash", {"0912 345 6789", "+98 912 345 6789"});
    QVERIFY(groupsOf({twice}).empty());
    // With a second contact the key has two distinct holders, which is below the switchboard
    // count, so the pair is strong.
    const std::vector<DuplicateGroup> groups = groupsOf({twice, contact(2, "Arash's car", {"09123456789"})});
    QCOMPARE(groups.size(), 1u);
    QVERIFY(!groups[0].Weak);
    QCOMPARE(groups[0].IDs, (IDs{1, 2}));
    QCOMPARE(groups[0].Shares[0].IDs, (IDs{1, 2}));
}

void tst_DuplicateFinder::aSwitchboardAloneMakesAWeakGroupShownLast_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("shared");
    QTest::newRow("switchboard") << QStringList{"021 8877 6655", "+98 21 8877 6655", "02188776655"} << "02188776655";
    QTest::newRow("office mailbox") << QStringList{"info@example.com", "Info@Example.com", "INFO@EXAMPLE.COM"}
                                    << "info@example.com";
}

void tst_DuplicateFinder::aSwitchboardAloneMakesAWeakGroupShownLast()
{
    QFETCH(QStringList, written);
    QFETCH(QString, shared);
    std::vector<ContactText> contacts;
    // Contacts 1 to SwitchboardContacts take the written forms in turn (form (id-1) modulo 3), so
    // the key is only found equal after normalization.
    for (qint64 id = 1; id <= qint64(DuplicateFinder::SwitchboardContacts); ++id)
        contacts.push_back(contact(id, QStringLiteral("Clerk %1").arg(id), {written.at(int(id - 1) % written.size())}));
    // Two of one home share a number: a strong pair, though its IDs are higher.
    contacts.push_back(contact(20, "Mina", {"021 2222 3333"}));
    contacts.push_back(contact(21, "Mina's husband", {"02122223333"}));
    const std::vector<DuplicateGroup> groups = groupsOf(contacts);
    // The weak group comes second even though its IDs are lower than 20 and 21.
    QCOMPARE(groups.size(), 2u);
    QCOMPARE(groups[0].IDs, (IDs{20, 21}));
    QVERIFY(!groups[0].Weak);
    QVERIFY(groups[1].Weak);
    QCOMPARE(groups[1].IDs.size(), DuplicateFinder::SwitchboardContacts);
    QCOMPARE(QString::fromStdString(groups[1].Shares[0].Text), shared);

    // One fewer sharing it: a pair, strong.
    contacts.erase(contacts.begin());
    QCOMPARE(groupsOf(contacts).size(), 2u);
    QVERIFY(!groupsOf(contacts)[0].Weak && !groupsOf(contacts)[1].Weak);
}

void tst_DuplicateFinder::aSwitchboardAmongStrongLinksAddsNoGroup()
{
    // Contact 2's name has a double space and still matches. Because every holder of the board is
    // also linked by name, the board adds no weak group of its own.
    const QString board = QStringLiteral("021 8877 6655");
    const std::vector<DuplicateGroup> groups = groupsOf({
        contact(1, "Reza Karimi", {board}),
        contact(2, "Reza  Karimi", {board}),
        contact(3, "Reza Karimi", {board}),
    });
    QCOMPARE(groups.size(), 1u);
    QVERIFY(!groups[0].Weak);
    QCOMPARE(groups[0].IDs, (IDs{1, 2, 3}));

    // A fourth at the switchboard with a name of its own: the switchboard's
    // weak group stands beside the strong one.
    const std::vector<DuplicateGroup> withClerk = groupsOf({
        contact(1, "Reza Karimi", {board}),
        contact(2, "Reza  Karimi", {board}),
        contact(4, "Clerk", {board}),
    });
    // The clerk shares only the board. Contacts 1 and 2 stay a strong pair, and the board's three
    // holders, 1, 2 and 4, form a weak group after it; a contact may stand in both.
    QCOMPARE(withClerk.size(), 2u);
    QCOMPARE(withClerk[0].IDs, (IDs{1, 2}));
    QVERIFY(withClerk[1].Weak);
    QCOMPARE(withClerk[1].IDs, (IDs{1, 2, 4}));
}

// Each office is its own weak group, though one clerk works at both.
void tst_DuplicateFinder::twoOfficesStayTwoGroups()
{
    // Contact 3 holds both numbers, yet the weak groups do not join through it: it appears in
    // each, and the two groups stay apart.
    const std::vector<DuplicateGroup> groups = groupsOf({
        contact(1, "A", {"021 1111 1111"}),
        contact(2, "B", {"021 1111 1111"}),
        contact(3, "C", {"021 1111 1111", "021 2222 2222"}),
        contact(4, "D", {"021 2222 2222"}),
        contact(5, "E", {"021 2222 2222"}),
    });
    QCOMPARE(groups.size(), 2u);
    QVERIFY(groups[0].Weak && groups[1].Weak);
    QCOMPARE(groups[0].IDs, (IDs{1, 2, 3}));
    QCOMPARE(groups[1].IDs, (IDs{3, 4, 5}));
}

void tst_DuplicateFinder::contactsOfTwoFindersAreGroupedTogether()
{
    // Take moves second's contacts into first; Count then covers all five, and grouping runs over
    // both sets as one.
    DuplicateFinder first;
    DuplicateFinder second;
    first.Add(contact(1, "Sara", {"0912 000 1111"}));
    first.Add(contact(2, "Nima", {"nima@example.com"}));
    second.Add(contact(3, "Sara's work", {"09120001111"}));
    second.Add(contact(4, "N.", {"NIMA@example.com"}));
    second.Add(contact(5, "Sara"));
    first.Take(std::move(second));
    QCOMPARE(first.Count(), 5);
    const std::vector<DuplicateGroup> groups = first.Groups();
    QCOMPARE(groups.size(), 2u);
    // Contact 5 has no number but joins 1 and 3 through the name it shares with 1. The group
    // holding 1 is listed before the group holding 2.
    QCOMPARE(groups[0].IDs, (IDs{1, 3, 5}));
    QCOMPARE(groups[1].IDs, (IDs{2, 4}));
    QCOMPARE(QString::fromStdString(groups[1].Shares[0].Text), QStringLiteral("nima@example.com"));
}

QTEST_GUILESS_MAIN(tst_DuplicateFinder)
#include "tst_DuplicateFinder.moc"
