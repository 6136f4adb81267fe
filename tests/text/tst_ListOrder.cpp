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
};

QTEST_GUILESS_MAIN(TstListOrder)
#include "tst_ListOrder.moc"
