"""Add three contacts in two categories through the keyboard shortcuts and
the save button."""

from harness import check, focused, keys, press, wait_for

CONTACTS = [  # name, category, phone, description
    ("مريم کريمي", "دوستان", "09121234567", "همکلاسي"),
    ("رضا احمدي", "خانواده", "02188776655", ""),
    ("علي رضايي", "دوستان", "09350001122", "همسايه"),
]


def run(book):
    book.start()
    book.ready()
    for name, category, phone, description in CONTACTS:
        keys("ctrl+Insert")
        name_box = book.control("نام و نام خانوادگي", "text")
        wait_for(lambda: focused(name_box), "the name box to take the focus")
        book.choose_category(category)
        book.type_into(name_box, name)
        book.type_into(book.control("تلفن", "text"), phone)
        if description:
            book.type_into(book.control("توضيحات", "text"), description)
        press(book.control("ذخيره", "push button"))
        wait_for(lambda: book.query("select count(*) from tblPhones where Name = ?", name)[0][0] == 1,
                 "%r to be stored" % name)
    book.choose_category("همه")
    book.wait_list(sorted(name for name, *_ in CONTACTS))
    stored = book.query("select Name, CatName, Field1, Description from tblPhones join tblCategory"
                        " on tblCategory.ID = CatID order by Name")
    stored = [(n, c, p, d or "") for n, c, p, d in stored]
    check(stored == sorted(CONTACTS, key=lambda c: c[0]), "stored contacts: %r" % (stored,))
