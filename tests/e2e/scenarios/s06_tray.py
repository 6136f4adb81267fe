"""Hide the window into the notification area with Esc, and bring it back by
clicking the icon there."""

from harness import CAPTION, check, click_at, keys, showing, wait_for

TRAY = True


def run(book):
    book.start()
    window = book.ready()
    book.focus(book.control("جستجو", "text"))
    keys("Escape")
    book.wait_hidden()
    check(book.process.poll() is None, "hiding ended the program")
    click_at(*book.desktop.tray_icon())
    book.x_window(CAPTION)
    wait_for(lambda: showing(window), "the window to show again")
