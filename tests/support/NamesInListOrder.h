#pragma once

#include "store/book/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// Contacts in the order of the contact list, to be stored by ID and read
// back in this order: no value before the empty name, digits before letters,
// Persian names before Latin ones, and names that sort together though their
// texts differ (Persian and Arabic Yeh, Keheh and Arabic Kaf, a letter with
// and without its accent) by ID, whatever their bytes say. No two names are
// the same text without regard to case, as a shared phone book refuses that.
// The IDs stay clear of those a new phone book gives.
struct ListedContact
{
    qint64 ID;
    QString Name; // null: no value
};

inline const QList<ListedContact> NamesInListOrder = {
    {104, QString()},
    {111, QString()},
    {109, QStringLiteral("")},
    {113, QStringLiteral("12")},
    {102, QStringLiteral("آرش")},
    {106, QStringLiteral("بهرام")},
    {103, QStringLiteral("پرويز")},
    {101, QStringLiteral("علی")},  // Persian Yeh
    {107, QStringLiteral("علي")},  // Arabic Yeh, whose bytes come first
    {105, QStringLiteral("کاظم")}, // Keheh
    {110, QStringLiteral("كاظم")}, // Arabic Kaf, whose bytes come first
    {108, QStringLiteral("مريم")},
    {114, QStringLiteral("Ädam")},
    {115, QStringLiteral("Adam")}, // its bytes come first
    {112, QStringLiteral("Zed")},
};

// Empties the phone book and stores the contacts above, in category CatID.
inline void StoreNamesInListOrder(Connection& Db, qint64 CatID)
{
    Db.Execute("delete from tblPhones");
    for (const ListedContact& contact : NamesInListOrder)
        Db.Execute("insert into tblPhones (ID, Name, CatID) values (?, ?, ?)",
                   {contact.ID, contact.Name.isNull() ? QVariant() : QVariant(contact.Name), CatID});
}

// The IDs of the contacts above, in list order.
inline QList<qint64> IdsInListOrder()
{
    QList<qint64> ids;
    for (const ListedContact& contact : NamesInListOrder)
        ids << contact.ID;
    return ids;
}

// The IDs of an export file's contacts, in the file's order.
inline QList<qint64> IdsOfExport(const QByteArray& File)
{
    QList<qint64> ids;
    const QList<QByteArray> lines = File.split('\n');
    for (qsizetype line = 1; line < lines.size(); ++line)
        if (!lines[line].isEmpty())
            ids << lines[line].left(lines[line].indexOf(',')).toLongLong();
    return ids;
}
