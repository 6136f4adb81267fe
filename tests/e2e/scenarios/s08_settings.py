"""Settings: add a category and rename it; make the field "موبايل" inactive
and see its box leave the main window once "بستن" closes the settings."""

from harness import check, click, enabled, find, first, press, wait_for

SETTINGS = "تنظيمات"


def run(book):
    book.start()
    window = book.ready()
    check(first(window, "text", "موبايل"), "the main window shows no box for the field موبايل")
    click(book.control("تنظيمات", "label"))
    settings = book.window(SETTINGS)

    book.open_tab(settings, "دسته بندي")
    press(find(settings, "push button", "گروه جديد"))
    book.type_into(find(settings, "text", "نام گروه"), "ورزش")
    press(find(settings, "push button", "ذخيره گروه"))
    book.row(settings, "فهرست گروه ها", "ورزش")

    click(book.row(settings, "فهرست گروه ها", "ورزش"))
    press(find(settings, "push button", "ويرايش گروه"))
    book.type_into(find(settings, "text", "نام گروه"), "باشگاه")
    press(find(settings, "push button", "ذخيره گروه"))
    book.row(settings, "فهرست گروه ها", "باشگاه")
    check(book.query("select count(*) from tblCategory where CatName in ('ورزش', 'باشگاه')") == [(1,)],
          "the category was not renamed in place")

    book.open_tab(settings, "فيلدها")
    click(book.row(settings, "فهرست فيلدها", "موبايل"))
    press(find(settings, "push button", "ويرايش فيلد"))
    active = find(settings, "check box", "فعال")
    wait_for(lambda: enabled(active) and book.checked(active), "the ticked box فعال to be enabled")
    click(active)
    wait_for(lambda: not book.checked(active), "the field to be unticked")
    press(find(settings, "push button", "ذخيره فيلد"))
    wait_for(lambda: book.query("select Field2Active from tblFieldName")[0][0] in (0, "0"),
             "the field to be stored inactive")

    press(find(settings, "push button", "بستن"))
    wait_for(lambda: first(window, "text", "موبايل") is None, "the box of موبايل to leave the main window")
    check(first(window, "text", "تلفن"), "the box of تلفن left with it")
    book.choose_category("باشگاه")
