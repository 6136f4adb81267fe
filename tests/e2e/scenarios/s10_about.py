"""The About window, from a click on the banner: name, version and maker;
Enter closes it."""

from harness import check, click, find, focused, gone, keys, text, wait_for

ABOUT = "درباره نرم افزار دفترچه تلفن (هديه شرکت داده پردازي کلواد)"


def run(book):
    book.start()
    book.ready()
    click(book.control("پيام تبليغاتي"))
    about = book.window(ABOUT)
    labels = [text(label) for label in book.walk_role(about, "label")]
    for expected in ("نرم افزار دفترچه تلفن", "Version 2.9.314",
                     "نرم افزار دفترچه تلفن محصول شرکت داده پردازي کلواد مي باشد."):
        check(expected in labels, "the About window does not read %r among %r" % (expected, labels))
    book.give_keyboard(about, ABOUT)
    check(focused(find(about, "push button", "تاييد")), "the About window's button has not the focus")
    keys("Return")
    wait_for(lambda: gone(about), "the About window to close")
