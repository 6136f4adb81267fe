/*
 * Adds three records of one person to a fresh book and photographs the merge window over their
 * IDs. The three names are spelt differently, and the first two share a mobile number. Each ID is
 * read with LastInsertID right after its AddContact, so the list keeps the order of added.
 */
#include "Scene.h"

#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "ui/merge/FrmMerge.h"

#include <memory>

// One person brought in three times, from a phone, an old book and a
// colleague's export, each with numbers of its own.
PHONEBOOK_SCENE(merge_contacts)
{
    WriteNewINI();
    auto database = std::make_shared<Connection>();
    database->Open(DefaultConnectionText());
    ClsDataBase db;
    // Each tuple holds the name, category, field values and description, unpacked in that order by
    // the loop below.
    const QList<std::tuple<QString, QString, FieldValues, QString>> added{
        {QStringLiteral("علي رضايي"),
         QStringLiteral("دوستان"),
         {{1, QStringLiteral("021 8845 1230")}, {2, QStringLiteral("0912 345 6789")}},
         QStringLiteral("همکلاسي دوران دانشگاه")},
        {QStringLiteral("علی رضایی"),
         QStringLiteral("همکاران"),
         {{2, QStringLiteral("0912 345 6789")}, {4, QStringLiteral("ali.rezaei@mail.example")}},
         {}},
        {QStringLiteral("علی‌رضایی"),
         QStringLiteral("دوستان"),
         {{2, QStringLiteral("0935 410 2288")}, {3, QStringLiteral("تهران، خيابان ولي عصر، کوچه ۱۲")}},
         QStringLiteral("از دفترچه همکار")},
    };
    QList<qint64> ids;
    for (const auto& [name, category, fields, description] : added) {
        db.AddContact(db.GetCatID(category, *database), name, description, fields, *database);
        // Read at once, since the next AddContact changes the last inserted ID.
        ids << database->LastInsertID();
    }
    PhoneBook book(database);
    FrmMerge merge(book, ids);
    camera.Shoot(&merge, QStringLiteral("merge_contacts"));
}
