"""Export every contact through the link, the question and the save dialog,
and compare the file."""

import csv
import io
import os

from harness import YES, check, click, keys, type_keys, wait_for

TITLE = "دفترچه تلفن کلواد - رايگان"
CONTACTS = [
    ("مريم کريمي", "دوستان", "09121234567", "همکلاسي, دوست قديمي"),
    ("رضا احمدي", "خانواده", "02188776655", ""),
]


def run(book):
    book.seed(CONTACTS)
    book.start()
    book.ready()
    target = os.path.join(book.folder, "Export.txt")

    click(book.control("صادر کردن", "label"))
    book.answer(TITLE, YES, expect="آيا براي صادر کردن اطلاعات مطمئن مي باشيد ؟ ")
    dialog = book.window("مسير فايل صادر شده")
    name = wait_for(lambda: next(c for c in book.walk_role(dialog, "text") if "Export" in book.read(c)),
                    "the file name box")
    book.focus(name)
    keys("ctrl+a", "BackSpace")
    type_keys(target)
    wait_for(lambda: book.read(name) == target, "the file name box to read the target")
    keys("Return")
    wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, "the export file")

    with open(target, "rb") as exported:
        data = exported.read()
    check(data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), "lines do not end in CR LF")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    header = ["ID", "Name"] + ["Field%d" % i for i in range(1, 21)] + ["Description", "CatID"]
    check(rows[0] == header, "header: %r" % rows[0])
    stored = book.query("select ID, Name, Field1, Description, CatID from tblPhones order by Name")
    expected = [[str(i), n, p] + [""] * 19 + [d, str(c)] for i, n, p, d, c in stored]
    check(rows[1:] == expected, "rows: %r" % rows[1:])
