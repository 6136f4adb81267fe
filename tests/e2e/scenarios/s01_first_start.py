"""First start in an empty folder: the settings file is created, the window
shows with its caption, and after a second the label holds today's date."""

import os
import re

from harness import CAPTION, check, described, jalali_today, wait_for


def run(book):
    check(not os.path.exists(book.settings), "the fresh folder already has a settings file")
    book.start()
    window = book.ready()
    check(book.x_window(CAPTION), "no shown X window carries the caption")
    check(os.path.exists(book.settings), "the settings file was not created")
    with open(book.settings, encoding="utf-8") as settings:
        written = settings.read()
    for line in ("ChkClose=0", "TxtcompanyName=دفترچه تلفن", "Location=Provider=SQLite;Data Source=%s;" % book.database):
        check(re.search("^" + re.escape(line), written, re.M | re.I), "the settings file lacks %r" % line)
    date = described(window, "label", "تاريخ امروز")
    wait_for(lambda: date.name == jalali_today(), "the date label to show %s" % jalali_today(), timeout=5)
