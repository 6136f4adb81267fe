"""Two desks of an office on one phone book shared on a PostgreSQL server:
two copies of the program, each with a user's folder of its own. A contact
added at one desk appears in the other desk's list without anything done
there."""

import os
import subprocess
import uuid

from harness import PhoneBook, check, focused, keys, press, wait_for

NAME = "شرکت پخش البرز"


def shared_phone_book(program):
    """A new database on the tests' server, made into a phone book by the
    program's own command line; its connection text."""
    with open(os.environ["PHONEBOOK_TEST_PG_STATE"], encoding="utf-8") as state:
        socket_folder = state.read().strip()
    database = "office_" + uuid.uuid4().hex[:12]
    subprocess.run(["psql", "-h", socket_folder, "-U", "phonebook", "-d", "postgres", "-qc",
                    "CREATE DATABASE " + database], check=True, capture_output=True)
    text = "Provider=PostgreSQL;Host=%s;Database=%s;User ID=phonebook" % (socket_folder, database)
    made = subprocess.run([program, "--create-shared", text], capture_output=True, text=True,
                          env={k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")})
    check(made.returncode == 0, "--create-shared failed: " + made.stdout + made.stderr)
    return text


def use(book, connection_text):
    with open(book.settings, "w", encoding="utf-8") as settings:
        settings.write("[Data Base]\nLocation=%s\n" % connection_text)


def run(reception):
    text = shared_phone_book(os.path.join(reception.folder, "phonebook"))
    colleague = PhoneBook(reception.desktop, {"program": os.path.join(reception.folder, "phonebook"),
                                              "database": reception.database})
    try:
        use(reception, text)
        use(colleague, text)
        colleague.start()
        colleague.ready()
        colleague.wait_list([])

        # The reception's window opens over the colleague's and adds the contact.
        reception.start()
        reception.ready()
        keys("ctrl+Insert")
        name_box = reception.control("نام و نام خانوادگي", "text")
        wait_for(lambda: focused(name_box), "the name box to take the focus")
        reception.choose_category("همکاران")
        reception.type_into(name_box, NAME)
        reception.type_into(reception.control("تلفن", "text"), "02144556677")
        press(reception.control("ذخيره", "push button"))
        reception.wait_list([NAME])

        # Nothing is done at the colleague's desk: the list follows by itself.
        colleague.wait_list([NAME])
        check(colleague.process.poll() is None, "the colleague's copy ended")
    finally:
        colleague.stop()
        colleague.remove()
