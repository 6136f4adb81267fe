#include "NamesInListOrder.h"

#include "text/ListOrder.h"
#include "text/NameCollation.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Placed
{
    qint64 id;
    std::optional<std::string> name;
    std::string key;
};

std::optional<std::string_view> viewOf(const std::optional<std::string>& name)
{
    return name ? std::optional<std::string_view>(*name) : std::nullopt;
}

// The table's contacts, the same text twice under other IDs as a phone-book
// file allows, from the last to the first.
std::vector<Placed> reversedContacts()
{
    std::vector<Placed> contacts;
    for (const ListedContact& contact : NamesInListOrder) {
        const std::optional<std::string> name =
            contact.Name.isNull() ? std::nullopt : std::optional(contact.Name.toStdString());
        contacts.push_back({contact.ID, name, ListOrder::Key(viewOf(name))});
        if (contact.ID == 108)
            for (const qint64 id : {120, 116})
                contacts.push_back({id, name, ListOrder::Key(viewOf(name))});
    }
    std::reverse(contacts.begin(), contacts.end());
    return contacts;
}

QList<qint64> ids(const std::vector<Placed>& contacts)
{
    QList<qint64> listed;
    for (const Placed& contact : contacts)
        listed << contact.id;
    return listed;
}

} // namespace

class TstListOrder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!NameCollation::Available())
            QSKIP("ICU has no Persian collation here");
    }

    // Sorted by key and by name, the contacts come in the table's order, the
    // same name by ID.
    void keysAndNamesGiveTheListsOrder()
    {
        QList<qint64> expected;
        for (const ListedContact& contact : NamesInListOrder) {
            expected << contact.ID;
            if (contact.ID == 108)
                expected << 116 << 120;
        }
        std::vector<Placed> contacts = reversedContacts();
        std::sort(contacts.begin(), contacts.end(),
                  [](const Placed& a, const Placed& b) { return ListOrder::Before(a.key, a.id, b.key, b.id); });
        QCOMPARE(ids(contacts), expected);
        contacts = reversedContacts();
        std::sort(contacts.begin(), contacts.end(), [](const Placed& a, const Placed& b) {
            return ListOrder::NameBefore(viewOf(a.name), a.id, viewOf(b.name), b.id);
        });
        QCOMPARE(ids(contacts), expected);
    }

    // No value has the empty key, and every name, the empty one too, comes
    // after it.
    void noValueComesBeforeEveryName()
    {
        QCOMPARE(ListOrder::Key(std::nullopt), std::string());
        for (const char* name : {"", "\u200c", "0", "\u0622"}) {
            QVERIFY2(ListOrder::Before(ListOrder::Key(std::nullopt), 9, ListOrder::Key(name), 1), name);
            QVERIFY2(ListOrder::NameBefore(std::nullopt, 9, name, 1), name);
            QVERIFY2(!ListOrder::NameBefore(name, 1, std::nullopt, 9), name);
        }
    }

    // What the first letter of a name says of its place: the letters that
    // keep none (marks, the zero-width non-joiner, a Hamza that joins the
    // letter before, bytes that start no letter), and the sequences read as
    // one letter that may put a name before its first letter alone.
    void firstLetterTellsWhereANameMaySort_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("keepsPlace");
        QTest::addColumn<QByteArray>("sortsBefore"); // a sequence of Least that sorts before the letter alone
        QTest::newRow("empty") << QByteArray() << QByteArray("") << 0 << false << QByteArray();
        QTest::newRow("space") << QByteArray() << QByteArray(" x") << 1 << true << QByteArray();
        QTest::newRow("Latin capital") << QByteArray() << QByteArray("Ab") << 1 << true << QByteArray();
        QTest::newRow("Persian digit") << QByteArray() << QByteArray("\u06F1") << 2 << true << QByteArray();
        QTest::newRow("Beh") << QByteArray() << QByteArray("\u0628\u0627") << 2 << true << QByteArray();
        QTest::newRow("Alef, Madda written apart")
            << QByteArray() << QByteArray("\u0627\u0653") << 2 << true << QByteArray("\u0627\u0653");
        QTest::newRow("Arabic Yeh") << QByteArray() << QByteArray("\u064A") << 2 << true << QByteArray();
        QTest::newRow("zero-width non-joiner")
            << QByteArray() << QByteArray("\u200C\u0628") << 3 << false << QByteArray();
        QTest::newRow("Fatha") << QByteArray() << QByteArray("\u064E\u0628") << 2 << false << QByteArray();
        QTest::newRow("Hamza above") << QByteArray() << QByteArray("\u0654") << 2 << false << QByteArray();
        QTest::newRow("emoji") << QByteArray() << QByteArray("\U0001F600") << 4 << true << QByteArray();
        QTest::newRow("lone lead byte") << QByteArray() << QByteArray("\xD8") << 1 << false << QByteArray();
        QTest::newRow("continuation byte") << QByteArray()
                                           << QByteArray("\x80"
                                                         "a")
                                           << 1 << false << QByteArray();
        QTest::newRow("surrogate") << QByteArray() << QByteArray("\xED\xA0\x80") << 1 << false << QByteArray();
        QTest::newRow("letter cut short") << QByteArray()
                                          << QByteArray("\xE2\x80"
                                                        "a")
                                          << 2 << false << QByteArray();
        QTest::newRow("Madda after Alef")
            << QByteArray("\u0633\u0627") << QByteArray("\u0653") << 2 << false << QByteArray();
        QTest::newRow("Beh ending a sequence")
            << QByteArray("\uFDD1") << QByteArray("\u0628") << 2 << false << QByteArray();
        QTest::newRow("Beh after Alef") << QByteArray("\u0627") << QByteArray("\u0628") << 2 << true << QByteArray();
        QTest::newRow("Alef after Beh") << QByteArray("\u0628") << QByteArray("\u0627\u0653") << 2 << true
                                        << QByteArray("\u0627\u0653");
        QTest::newRow("Tibetan vowel of two marks")
            << QByteArray("\u0627") << QByteArray("\u0F73") << 3 << false << QByteArray();
        QTest::newRow("Latin letter written with its accent")
            << QByteArray("\uFDD1") << QByteArray("\u0139") << 2 << false << QByteArray();
    }
    void firstLetterTellsWhereANameMaySort()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, name);
        QFETCH(int, size);
        QFETCH(bool, keepsPlace);
        QFETCH(QByteArray, sortsBefore);
        const NameCollation::Letter letter = NameCollation::FirstLetter(before.toStdString(), name.toStdString());
        QCOMPARE(letter.Size, std::size_t(size));
        QCOMPARE(!letter.Least.empty(), keepsPlace);
        QCOMPARE(letter.Broken, !QString::fromUtf8(name.left(size)).toUtf8().startsWith(name.left(size)));
        if (keepsPlace)
            QCOMPARE(letter.Least.front(), name.left(size).toStdString());
        if (!sortsBefore.isEmpty()) {
            QVERIFY(std::find(letter.Least.begin(), letter.Least.end(), sortsBefore.toStdString())
                    != letter.Least.end());
            QVERIFY(NameCollation::SortKey(sortsBefore.toStdString())
                    < NameCollation::SortKey(name.left(size).toStdString()));
        }
    }

    // Every letter of the Basic Multilingual Plane that keeps a place, at
    // the start, after a text ending in Alef or in a letter that begins
    // sequences of others, and followed by the letters that join others or
    // stop them joining, gives a name that sorts at or after the least of
    // its Least after that text: nothing the collation reads together
    // escapes.
    void everyNameSortsAtOrAfterItsFirstLettersLeast_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("start") << QByteArray();
        QTest::newRow("after Alef") << QByteArray("\u0633\u0627");
        QTest::newRow("after a letter beginning sequences") << QByteArray("\uFDD1");
    }
    void everyNameSortsAtOrAfterItsFirstLettersLeast()
    {
        QFETCH(QByteArray, before);
        const std::vector<std::string> after = {
            "", "\u0653", "\u0654", "\u0655", "\u064B\u0653", "\u0651\u0654", "\u200C\u0653", "\u0301", "a", "\u0627"};
        int checked = 0;
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const std::string letter = QString::fromUcs4(&c, 1).toStdString();
            const NameCollation::Letter first = NameCollation::FirstLetter(before.toStdString(), letter);
            QCOMPARE(first.Size, letter.size());
            if (first.Least.empty())
                continue;
            std::string least;
            for (const std::string& sequence : first.Least) {
                const std::string key = NameCollation::SortKey(before.toStdString() + sequence);
                if (least.empty() || key < least)
                    least = key;
            }
            for (const std::string& rest : after)
                if (NameCollation::SortKey(before.toStdString() + letter + rest) < least)
                    QFAIL(qPrintable(QStringLiteral("U+%1 followed by %2")
                                         .arg(uint(c), 4, 16, QLatin1Char('0'))
                                         .arg(QString::fromStdString(rest))));
            ++checked;
        }
        QVERIFY(checked > 50000);
    }
};

QTEST_GUILESS_MAIN(TstListOrder)
#include "tst_ListOrder.moc"
