"""Runs one scenario of tests/e2e/scenarios on a desktop of its own and leaves
a picture of the screen at its end.

    dbus-run-session -- /usr/bin/python3 run_scenario.py NAME PROGRAM DATABASE PICTURES"""

import importlib
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def main():
    name, program, database, pictures = sys.argv[1:5]
    scenario = importlib.import_module("scenarios." + name)
    started = time.monotonic()
    desktop = harness.Desktop(tray=getattr(scenario, "TRAY", False))
    phonebook = harness.PhoneBook(desktop, {"program": program, "database": database})
    failed = False
    try:
        scenario.run(phonebook)
    except Exception:
        traceback.print_exc()
        failed = True
    finally:
        desktop.screenshot(os.path.join(pictures, name + ".png"))
        phonebook.stop()
        if failed and phonebook.said():
            print("the program said:\n" + phonebook.said())
        desktop.close()
        phonebook.remove()
    print("%s %s in %.1f s" % (name, "FAILED" if failed else "passed", time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
