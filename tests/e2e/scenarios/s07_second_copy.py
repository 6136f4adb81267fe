"""A second copy, started while the first is hidden in the notification area,
says that the program runs, brings the first to the front and ends."""

from harness import CAPTION, OK, check, keys, wait_for, xdotool

TRAY = True


def run(book):
    first = book.start()
    book.ready()
    book.focus(book.control("جستجو", "text"))
    keys("Escape")
    book.wait_hidden()

    second = book.start()
    book.answer("دفترچه تلفن...", OK, process=second, expect="برنامه در حال اجرا مي باشد.")
    check(book.wait_exit(second) == 0, "the second copy did not end cleanly")
    window = book.x_window(CAPTION)
    wait_for(lambda: xdotool("getwindowfocus") == window, "the first copy's window to take the focus")
    check(first.poll() is None, "the first copy ended")
