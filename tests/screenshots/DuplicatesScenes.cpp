#include "Scene.h"

#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "ui/duplicates/FrmDuplicates.h"

#include <memory>

// A book with a person written twice, a number written two ways, an e-mail
// address in other letter case, an office's switchboard and a few others:
// the groups found, the weak one last.
PHONEBOOK_SCENE(duplicates)
{
    WriteNewINI();
    auto database = std::make_shared<Connection>();
    database->Open(DefaultConnectionText());
    ClsDataBase db;
    const auto add = [&](const char* name, const char* category, const FieldValues& fields) {
        db.AddContact(db.GetCatID(QString::fromUtf8(category), *database), QString::fromUtf8(name), QString(), fields,
                      *database);
    };
    add("علي رضايي", "دوستان", {{2, QStringLiteral("0912 345 6789")}});
    add("علی‌رضایی", "همکاران", {{2, QStringLiteral("0935 120 4477")}});
    add("سارا کريمي", "خانواده", {{2, QStringLiteral("0912 111 2233")}});
    add("دفتر سارا", "همکاران", {{1, QStringLiteral("+98 912-111-2233")}});
    add("Kaveh Amini", "دوستان", {{4, QStringLiteral("kaveh.amini@mail.example")}});
    add("کاوه اميني", "همکاران", {{4, QStringLiteral("Kaveh.Amini@Mail.Example")}});
    for (const char* clerk : {"منشي شرکت", "حسابداري شرکت", "انبار شرکت"})
        add(clerk, "همکاران", {{6, QStringLiteral("021 8877 6655")}});
    add("مريم احمدي", "دوستان", {{2, QStringLiteral("0912 345 6780")}});
    PhoneBook book(database);
    FrmDuplicates duplicates(book);
    duplicates.Refind();
    camera.Shoot(&duplicates, QStringLiteral("duplicates"));
}
