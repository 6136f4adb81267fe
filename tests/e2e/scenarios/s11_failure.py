"""A forced failure: the database file is overwritten while the program
runs. The error dialog shows, the report goes to the mail program (a stand-in
here), Skip goes on, and the report stays in the program folder."""

import os
import stat

from harness import OK, ScenarioFailed, check, described, find, gone, keys, press, wait_for

TITLE = "دفترچه تلفن کلواد - رايگان"

FAKE_MAIL = """#!/bin/sh
printf '%s\\n' "$@" > "$FAKE_MAIL_LOG"
"""


def run(book):
    book.seed([("مريم کريمي", "دوستان", "09121234567", "")])
    bin_folder = os.path.join(book.folder, "fake-bin")
    os.mkdir(bin_folder)
    mail = os.path.join(bin_folder, "xdg-email")
    with open(mail, "w") as script:
        script.write(FAKE_MAIL)
    os.chmod(mail, stat.S_IRWXU)
    log = os.path.join(book.folder, "mail.log")
    book.start(env={"PATH": bin_folder + ":" + os.environ["PATH"], "FAKE_MAIL_LOG": log})
    book.ready()
    book.type_into(book.control("جستجو", "text"), "م")
    book.wait_list(["مريم کريمي"])

    with open(book.database, "r+b") as database:
        database.write(b"this is no longer a phone book" * 200)
    keys("BackSpace")  # the search runs again, on the broken file

    dialog = book.window("Error")
    said = described(dialog, "label", "Error text").name
    check("file is not a database" in said, "the dialog does not tell the fault: %r" % said)
    press(find(dialog, "push button", "Send error report"))
    book.answer(TITLE, OK)  # the notice that the report is being gathered
    wait_for(lambda: os.path.exists(log), "the report to reach the mail program")
    with open(log, encoding="utf-8") as handed:
        arguments = handed.read().split("\n")
    check("--attach" in arguments, "the mail program got no attachment: %r" % arguments)
    attachment = arguments[arguments.index("--attach") + 1]
    check(os.path.exists(attachment), "the attached report %r does not exist" % attachment)
    dialog = book.window("Error")  # back, with its thanks
    # Skip goes on with the next step, which may fail on the broken file too.
    for _ in range(10):
        press(find(dialog, "push button", "Skip"))
        wait_for(lambda: gone(dialog), "the error dialog to close")
        try:
            dialog = book.window("Error", timeout=3)
        except ScenarioFailed:
            break
    check(book.process.poll() is None, "the program ended after Skip")
    book.ready()
    reports = os.path.join(book.folder, "Error Report Files")
    check(os.path.isdir(reports) and os.listdir(reports), "no report was written")
