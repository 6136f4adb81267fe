"""A blind person with Orca and a phone book of 10,000 contacts moves with the
keyboard through the list, the editor and the settings window. The program
neither ends nor stops answering, and Orca names every control it comes to
in Persian."""

import re

from harness import CAPTION, ScreenReader, check, click, find, keys, type_keys, wait_for

CONTACTS = 10000
NAME = "مخاطب %05d"
SETTINGS = "تنظيمات"
# What Orca says of a control: its name, then its role in English.
CONTROL = re.compile(r"(.*?)\s*(?:read only )?(?:text|push button|combo box|tree|check box|page tab list|page tab"
                     r"|dialog|alert|radio button|spin button|menu item|list item|table cell)"
                     r"(?: not checked| checked)?\.?")
PERSIAN = re.compile("[\u0600-\u06ff]")


def run(book):
    book.seed([(NAME % n, "همکاران", "0912%07d" % n, "") for n in range(CONTACTS)])
    reader = ScreenReader()
    try:
        where_am_i = list_(book, reader)
        editor(book, reader)
        settings(book, reader)
        # Where am I tells the roles on their own.
        heard = [said for n, said in enumerate(reader.heard) if n not in where_am_i]
        unnamed = [said for said in heard if CONTROL.fullmatch(said) and not PERSIAN.search(CONTROL.fullmatch(said)[1])]
        check(not unnamed, "Orca named controls without a Persian name: %r" % unnamed)
    finally:
        reader.close()


def list_(book, reader):
    book.start()
    book.ready()
    reader.wait_said("جستجو")
    reader.says("دسته بندي: همه", "Tab")
    comes_to_list(reader, "Tab", "فهرست تماس ها", NAME % 0)
    reader.says(NAME % 1, "Down")
    reader.says(NAME % (CONTACTS - 1), "End")
    # Where am I: Orca asks the list's table for its rows and column title.
    asked = len(reader.heard)
    reader.says("row %d of %d" % (CONTACTS, CONTACTS), "KP_Enter")
    where_am_i = range(asked, len(reader.heard))
    reader.says(NAME % 0, "Home")
    book.answering()

    reader.says("جستجو", "shift+Tab", "shift+Tab")
    book.type_into(find(book.main_window(), "text", "جستجو", into_lists=False), "مخاطب 0999")
    reader.says("فهرست تماس ها", "Tab", "Tab")
    reader.says(NAME % (CONTACTS - 1), "End")
    reader.says(NAME % (CONTACTS - 2), "Up")
    book.answering()
    return where_am_i


def editor(book, reader):
    # A name changed and every box and button of the editor, in the order Tab
    # visits them; the button «ذخيره» saves, and the list is read again under
    # the screen reader.
    reader.says("نام و نام خانوادگي", "ctrl+e")
    keys("End")
    type_keys("ب")
    for name in ("فيلدهاي تماس", "توضيحات", "تلفن", "موبايل", "آدرس", "ايميل", "فکس", "جستجو", "ذخيره", "انصراف"):
        reader.says(name, "Tab")
    reader.says("ذخيره", "shift+Tab")
    keys("space")
    wait_for(lambda: book.query("select count(*) from tblPhones where Name = ?", NAME % (CONTACTS - 2) + "ب") == [(1,)],
             "the changed name to be stored")
    book.answering()


def settings(book, reader):
    window = book.main_window()
    start = len(reader.heard)
    click(find(window, "label", SETTINGS, into_lists=False))
    reader.wait_said(SETTINGS, start)
    for name in ("اجراي خودکار برنامه هنگام شروع ويندوز", "خروج از دفترچه تلفن در هنگام بستن پنجره دفترچه تلفن",
                 "نام شرکت", "روزهاي ماندن تماس هاي حذف شده در سطل", "اعمال کردن", "بستن", "page tab list"):
        reader.says(name, "Tab")
    reader.says("دسته بندي page tab", "ctrl+Tab")
    comes_to_list(reader, "Tab", "فهرست گروه ها", "خانواده")
    reader.says("دوستان", "Down")
    reader.says("نام گروه", "Tab")
    reader.says("گروه جديد", "Tab")
    comes_to_list(reader, "ctrl+Tab", "فهرست فيلدها", "تلفن")
    reader.says("موبايل", "Down")
    reader.says("عنوان فيلد", "Tab")
    reader.says("آدرس بانک", "ctrl+Tab")
    reader.says("جستجوي بانک", "Tab")
    keys("Escape")
    book.wait_hidden(SETTINGS)
    book.give_keyboard(window, CAPTION)
    book.answering()


def comes_to_list(reader, key, name, current):
    """A key that brings the focus to a list: Orca says the list's name and
    its current row."""
    start = len(reader.heard)
    reader.says(name, key)
    reader.wait_said(current, start)
