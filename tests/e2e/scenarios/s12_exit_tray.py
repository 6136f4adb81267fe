"""Exit through the tray menu: No keeps the program running, Yes ends it."""

from harness import NO, YES, check, keys

TRAY = True
QUESTION = "آيا براي خروج مطمئن هستيد؟"


def choose_exit(book):
    # "خروج" is the menu's last entry: Up from the top reaches it.
    book.desktop.tray_menu(book.process)
    keys("Up", "Return")


def run(book):
    book.start()
    book.ready()
    choose_exit(book)
    book.answer("خروج...", NO, expect=QUESTION)
    book.ready()
    check(book.process.poll() is None, "No ended the program")
    choose_exit(book)
    book.answer("خروج...", YES, expect=QUESTION)
    check(book.wait_exit() == 0, "the program did not end cleanly")
