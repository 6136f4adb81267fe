"""Drives the built phone book from outside, as a person and a screen reader
meet it: a real X server, the accessibility bus, real keystrokes and clicks.

Every wait polls with a deadline; nothing sleeps for a fixed long time."""

import ctypes
import datetime
import os
import pty
import re
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import threading
import time
import tty

import pyatspi

PATIENCE = 20.0  # seconds for a window, a control or a text to appear
CAPTION = "نرم افزار دفترچه تلفن کلواد 2.9"
# The message boxes' standard buttons, as the Persian translation names them.
YES, NO, OK = "بله", "نه", "تأیید"


class ScenarioFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise ScenarioFailed(message)


def wait_for(probe, what, timeout=PATIENCE):
    """Polls probe until it gives something true; that value."""
    started = time.monotonic()
    deadline = started + timeout
    while True:
        try:
            value = probe()
        except Exception:  # a control that went away while it was read
            value = None
        if value:
            if time.monotonic() - started > 3:  # shown so that a slow step can be found
                print("slow: %s took %.1f s" % (what, time.monotonic() - started))
            return value
        if time.monotonic() > deadline:
            raise ScenarioFailed("gave up waiting for " + what)
        time.sleep(0.05)


def run(*command, **options):
    started = time.monotonic()
    result = subprocess.run(command, capture_output=True, text=True, timeout=30, **options)
    if time.monotonic() - started > 3:
        print("slow: %r took %.1f s" % (command, time.monotonic() - started))
    return result


def end_with_parent():
    """In a started process: it ends when the scenario's process ends, even
    when a time limit kills that one."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def xdotool(*arguments):
    return run("xdotool", *arguments).stdout.strip()


# ---- the accessibility tree -------------------------------------------------

def role(accessible):
    return accessible.getRoleName()


def children(accessible):
    try:
        return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:
        return []


# Roles whose children are rows: a list of ten thousand contacts is read row
# by row over the bus, which takes seconds.
LISTS = ("tree", "table", "tree table", "list")


def walk(accessible, into_lists=True):
    """The control and everything in it; without into_lists, the rows of the
    lists in it are left out."""
    stack = [accessible]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        if into_lists or node is accessible or role(node) not in LISTS:
            stack.extend(reversed(children(node)))


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def gone(accessible):
    """True once a window or control is no longer shown, or no longer there."""
    try:
        return not showing(accessible)
    except Exception:
        return True


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def text(accessible):
    """What a screen reader reads as the control's text."""
    try:
        t = accessible.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return accessible.name


def first(root, role_name=None, name=None, visible=True, into_lists=True):
    for node in walk(root, into_lists):
        if role_name and role(node) != role_name:
            continue
        if name is not None and node.name != name:
            continue
        if visible and not showing(node):
            continue
        return node
    return None


def described(root, role_name, description, timeout=PATIENCE):
    """A control that says what it is in its description (its name is its
    text)."""
    return wait_for(lambda: next(node for node in walk(root)
                                 if role(node) == role_name and node.description == description),
                    "%s described %r" % (role_name, description), timeout)


def find(root, role_name=None, name=None, timeout=PATIENCE, into_lists=True):
    return wait_for(lambda: first(root, role_name, name, into_lists=into_lists),
                    "%s %r" % (role_name or "control", name), timeout)


def centre(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


# ---- the keyboard and the mouse -------------------------------------------

def click(accessible, button=1):
    click_at(*centre(accessible), button=button)


def click_at(x, y, button=1):
    # One connection: the click comes after the move, at the new place.
    xdotool("mousemove", str(x), str(y), "click", str(button))


def press(button):
    """Presses a button the way a screen reader does."""
    wait_for(lambda: enabled(button), "button %r to be enabled" % button.name)
    button.queryAction().doAction(0)


def keys(*names):
    xdotool("key", "--delay", "30", *names)


def type_keys(typed):
    # Persian keys are dropped without a delay between them.
    xdotool("type", "--delay", "12", "--", typed)


# ---- the desktop --------------------------------------------------------------

# Persian letters and marks, put on keys of their own before the program
# starts. Without them xdotool binds each letter to a spare key as it types it,
# and a program that has not yet seen the new binding loses that key.
PERSIAN = ([chr(c) for c in range(0x0621, 0x063B)] + [chr(c) for c in range(0x0641, 0x064B)]
           + list("پچژکگی،؛؟") + ["\u200c"])
SPARE_KEYS = (["FK%02d" % n for n in range(1, 13)] + ["KP%d" % n for n in range(10)]
              + ["I120", "I149", "I154", "I168"])


def load_persian_keys():
    keymap = run("xkbcomp", "-xkb", os.environ["DISPLAY"], "-").stdout
    check("xkb_symbols" in keymap, "the keyboard map could not be read")
    spare = "|".join(SPARE_KEYS)
    keymap = re.sub(r"key <(%s)>\s*\{.*?\};" % spare, "", keymap, flags=re.S)
    pairs = [PERSIAN[i:i + 2] for i in range(0, len(PERSIAN), 2)]
    check(len(pairs) <= len(SPARE_KEYS), "too few spare keys for the Persian letters")
    keys_ = "".join('    key <%s> { type= "TWO_LEVEL", [ %s ] };\n'
                    % (key, ", ".join("U%04X" % ord(c) for c in pair + pair[:1] * (2 - len(pair))))
                    for key, pair in zip(SPARE_KEYS, pairs))
    start = keymap.index("xkb_symbols")
    end = keymap.index("\n};", start)
    keymap = keymap[:end] + "\n" + keys_ + keymap[end:]
    loaded = subprocess.run(["xkbcomp", "-w", "0", "-", os.environ["DISPLAY"]], input=keymap, text=True,
                            capture_output=True, timeout=30)
    check(loaded.returncode == 0, "the keyboard map with Persian letters was refused: " + loaded.stderr)

class Desktop:
    """An X server with a 24-bit screen, the accessibility bus and, where a
    scenario needs one, a notification area."""

    def __init__(self, tray=False):
        self.processes = []
        try:
            self.open(tray)
        except BaseException:
            self.close()
            raise

    def open(self, tray):
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                   pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        check(number, "the X server did not start")
        os.environ["DISPLAY"] = ":" + number
        load_persian_keys()
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_for(lambda: run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                             "org.a11y.Bus.GetAddress").returncode == 0, "the accessibility bus")
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ.pop("QT_QPA_PLATFORM", None)
        if tray:
            self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                    "--width", "120", "--heighttype", "pixel", "--height", "32",
                                    "--transparent", "false", "--tint", "0xdddddd"])
            wait_for(lambda: xdotool("search", "--onlyvisible", "--class", "trayer"), "the notification area")

    def start(self, command, **options):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, preexec_fn=end_with_parent, **options)
        self.processes.append(process)
        return process

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        run("import", "-window", "root", path)

    def tray_menu(self, process):
        """Opens the menu of the program's icon in the notification area with
        the right button; a menu is a window of its own that takes the
        keyboard. The button is let go once the menu shows, so that letting
        go never lands on an entry."""
        def shown():
            return set(xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split())
        before = shown()
        x, y = self.tray_icon()
        # From elsewhere, as a hand comes to the icon: a pointer that never
        # left the icon while a dialog held the program is not seen there.
        xdotool("mousemove", str(x - 40), str(y + 40), "sleep", "0.1", "mousemove", str(x), str(y),
                "sleep", "0.1", "mousedown", "3")
        try:
            wait_for(lambda: shown() - before, "the tray menu to open")
        finally:
            xdotool("mouseup", "3")

    def tray_icon(self):
        """Screen centre of the program's icon in the notification area."""
        def icon():
            panel = xdotool("search", "--onlyvisible", "--class", "trayer").split()
            for wid in panel:
                for line in run("xwininfo", "-tree", "-id", wid).stdout.splitlines():
                    match = re.search(r'"phonebook": \("phonebook".*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                                      line)
                    if match:
                        width, height, x, y = map(int, match.groups())
                        if width > 1 and x >= 0:
                            return x + width // 2, y + height // 2
            return None
        return wait_for(icon, "the tray icon")

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


# ---- the screen reader -------------------------------------------------------------

class ScreenReader:
    """Orca, as a blind person runs it, with speech and braille off: what it
    would say is read from its debug output. That goes to a terminal, where
    Orca writes each line at once (to a file it writes in blocks, late).
    English role names («push button») keep apart what the program names."""

    READY = "ORCA: Starting ATSPI registry."

    def __init__(self):
        # Orca allows one copy a user: another scenario's ends first.
        wait_for(lambda: not run("pgrep", "-u", str(os.getuid()), "-x", "orca").stdout.strip(),
                 "another Orca of this user to end", timeout=60)
        self.folder = tempfile.mkdtemp(prefix="phonebook-e2e-orca-")
        self.heard = []  # what Orca said, one utterance an entry
        self.ready = False
        self.terminal, self.debug = pty.openpty()
        tty.setraw(self.debug)
        home = os.path.join(self.folder, "home")
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG="C.UTF-8")
        environment.pop("LANGUAGE", None)
        with open(os.path.join(self.folder, "output.txt"), "w") as output:
            self.process = subprocess.Popen(["orca", "--user-prefs", os.path.join(self.folder, "prefs"),
                                             "--disable", "speech", "--disable", "braille",
                                             "--debug-file", os.ttyname(self.debug)],
                                            env=environment, stdout=output, stderr=subprocess.STDOUT,
                                            start_new_session=True, preexec_fn=end_with_parent)
        self.listener = threading.Thread(target=self.listen, daemon=True)
        self.listener.start()
        try:
            wait_for(lambda: self.ready or self.process.poll() is not None, "Orca to start")
            check(self.ready, "Orca ended at its start: " + self.output())
        except ScenarioFailed:
            self.close()
            raise

    def listen(self):
        """Reads Orca's debug output as it comes; Orca would wait on a full
        terminal."""
        rest = b""
        while True:
            try:
                data = os.read(self.terminal, 65536)
            except OSError:
                return
            if not data:
                return
            *lines, rest = (rest + data).split(b"\n")
            for line in lines:
                line = line.decode(errors="replace")
                said = re.search(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:\{.*)?$", line)
                if said:
                    self.heard.append(said.group(1).strip())
                elif self.READY in line:
                    self.ready = True

    def output(self):
        with open(os.path.join(self.folder, "output.txt"), errors="replace") as output:
            return output.read().strip()

    def says(self, expected, *pressed):
        """Presses keys and waits for Orca to say something holding expected."""
        start = len(self.heard)
        keys(*pressed)
        self.wait_said(expected, start)

    def wait_said(self, expected, start=0):
        """Waits for Orca to say something holding expected, from its
        start-th utterance on."""
        try:
            wait_for(lambda: any(expected in said for said in self.heard[start:]), "Orca to say %r" % expected)
        except ScenarioFailed:
            raise ScenarioFailed("Orca did not say %r; it said last:\n  %s"
                                 % (expected, "\n  ".join(self.heard[-15:])))

    def close(self):
        # Orca spends seconds on its goodbye; nothing of it is kept.
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        os.close(self.debug)  # the listener's next read fails: it ends
        self.listener.join(5)
        os.close(self.terminal)
        shutil.rmtree(self.folder, ignore_errors=True)


# ---- the phone book -------------------------------------------------------------

class PhoneBook:
    """The built program copied into a fresh program folder of its own."""

    def __init__(self, desktop, build):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix="phonebook-e2e-")
        shutil.copy2(os.path.join(build["program"]), os.path.join(self.folder, "phonebook"))
        os.mkdir(os.path.join(self.folder, "DataBase"))
        shutil.copy2(build["database"], self.database)
        self.runtime = tempfile.mkdtemp(prefix="phonebook-e2e-run-")
        os.chmod(self.runtime, 0o700)
        self.config = tempfile.mkdtemp(prefix="phonebook-e2e-config-")
        self.copies = []
        self.warmed = False

    @property
    def database(self):
        return os.path.join(self.folder, "DataBase", "DataB.db")

    @property
    def settings(self):
        return os.path.join(self.folder, "Settings.ini")

    def start(self, *arguments, env=None):
        environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=self.config,
                           LANG="C.UTF-8")
        environment.update(env or {})
        # What the program says goes to a file, so that it never waits on a
        # full pipe; a failed scenario prints it.
        with open(os.path.join(self.runtime, "said-%d.txt" % len(self.copies)), "w") as said:
            process = subprocess.Popen([os.path.join(self.folder, "phonebook"), *arguments], env=environment,
                                       stdout=said, stderr=subprocess.STDOUT, preexec_fn=end_with_parent)
        self.copies.append(process)
        return process

    def said(self):
        """What the program's copies wrote on their output."""
        text_ = ""
        for n in range(len(self.copies)):
            with open(os.path.join(self.runtime, "said-%d.txt" % n), errors="replace") as said:
                text_ += said.read()
        return text_.strip()

    @property
    def process(self):
        return self.copies[0]

    def app(self, process=None):
        pid = (process or self.process).pid

        def found():
            desktop = pyatspi.Registry.getDesktop(0)
            for application in children(desktop):
                if application is not None and application.get_process_id() == pid:
                    return application
            return None
        return wait_for(found, "the program on the accessibility bus")

    def window(self, name, process=None, timeout=PATIENCE):
        """A shown top-level window of the program, by its accessible name."""
        def found():
            for window in children(self.app(process)):
                if window.name == name and showing(window):
                    return window
            return None
        return wait_for(found, "window %r" % name, timeout)

    def main_window(self):
        return self.window(CAPTION)

    def answering(self):
        """The program runs and its window answers on the accessibility bus."""
        check(self.process.poll() is None, "the program ended with status %s" % self.process.returncode)
        self.main_window()

    def ready(self):
        """The main window, shown and given the keyboard."""
        return self.give_keyboard(self.main_window(), CAPTION, self.process)

    def give_keyboard(self, window, caption, process=None):
        """Gives a window that opened the keyboard, as a desktop's window
        manager does; with a process, that process's window of the caption
        (two copies of the program show the same caption)."""
        xid = self.x_window(caption, process)
        wait_for(lambda: xdotool("windowfocus", "--sync", xid) == "" and
                 window.getState().contains(pyatspi.STATE_ACTIVE), "window %r to take the keyboard" % caption)
        return window

    def wait_hidden(self, caption=CAPTION):
        wait_for(lambda: not xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(caption)),
                 "window %r to hide" % caption)

    def x_window(self, caption=CAPTION, process=None):
        owner = ["--all", "--pid", str(process.pid)] if process else []
        return wait_for(lambda: xdotool("search", "--onlyvisible", *owner, "--name", "^%s$" % re.escape(caption)),
                        "X window %r" % caption).split()[0]

    def message_box(self, title, process=None):
        """The message box of that title and its text."""
        box = self.window(title, process)
        label = find(box, "label")
        return box, text(label)

    def answer(self, title, button, process=None, expect=None):
        """Answers the message box of that title with one of its buttons; the
        box's text."""
        box, said = self.message_box(title, process)
        if expect is not None:
            check(said == expect, "box %r said %r instead of %r" % (title, said, expect))
        target = first(box, "push button", button)
        check(target is not None, "box %r has no button %r" % (title, button))
        press(target)
        wait_for(lambda: gone(box), "box %r to close" % title)
        return said

    # ---- typing ----

    def focus(self, control):
        click(control)
        wait_for(lambda: focused(control), "focus on %r" % control.name, timeout=5)

    def type_into(self, control, typed, replace=True):
        """Types into a box with real keys and reads the box back."""
        wait_for(lambda: control.getState().contains(pyatspi.STATE_EDITABLE), "box %r to be editable" % control.name)
        self.focus(control)
        if not self.warmed:
            # The first non-Latin key after the start can be lost while X
            # remaps the keyboard: one key typed and erased first.
            type_keys("ا")
            keys("BackSpace")
            self.warmed = True
        expected = typed if replace else text(control) + typed
        for _ in range(3):
            if replace:
                keys("ctrl+a", "BackSpace")
            else:
                keys("End")
            type_keys(typed)
            try:
                wait_for(lambda: text(control) == expected, "the box to read %r" % expected, timeout=5)
                return
            except ScenarioFailed:
                print("typed again: %r read %r instead of %r" % (control.name, text(control), expected))
                replace = True
                expected = typed
        check(False, "box %r reads %r instead of %r" % (control.name, text(control), expected))

    # ---- the main window ----

    def control(self, name, role_name=None):
        return find(self.main_window(), role_name, name)

    def list_names(self):
        contacts = self.control("فهرست تماس ها")
        return [c.name for c in walk(contacts) if role(c) in ("table cell", "tree item", "list item") and c.name]

    def wait_list(self, names):
        names = list(names)
        wait_for(lambda: self.list_names() == names, "the list to show %r" % (names,))

    def choose_category(self, name):
        """Opens the category box with the mouse and picks an entry."""
        box = self.control(None, "combo box")
        if box.name == name:
            return
        click(box)
        popup = wait_for(lambda: next(c for c in children(box) if role(c) == "list" and showing(c)),
                         "the category list to open")
        click(find(popup, "list item", name))
        wait_for(lambda: box.name == name, "the category box to show %r" % name)

    def click_contact(self, name):
        contacts = self.control("فهرست تماس ها")
        cell = wait_for(lambda: next((c for c in walk(contacts)
                                      if role(c) in ("table cell", "tree item", "list item") and c.name == name),
                                     None), "contact %r in the list" % name)
        click(cell)
        wait_for(lambda: text(self.control("نام و نام خانوادگي", "text")) == name, "the editor to show %r" % name)

    # ---- any window ----

    @staticmethod
    def walk_role(root, role_name):
        return [node for node in walk(root) if role(node) == role_name and showing(node)]

    @staticmethod
    def read(control):
        return text(control)

    @staticmethod
    def checked(control):
        return control.getState().contains(pyatspi.STATE_CHECKED)

    def open_tab(self, window, caption):
        tab = wait_for(lambda: next(t for t in walk(window) if role(t) == "page tab" and t.name.strip() == caption),
                       "the tab %r" % caption)
        click(tab)
        wait_for(lambda: focused(tab), "the tab %r to open" % caption)

    def row(self, window, table, name):
        view = find(window, None, table)
        return wait_for(lambda: next(c for c in walk(view) if c.name == name and showing(c) and c is not view),
                        "row %r in %r" % (name, table))

    # ---- the stored data ----

    def query(self, sql, *parameters):
        with sqlite3.connect(self.database) as db:
            return db.execute(sql, parameters).fetchall()

    def seed(self, contacts):
        """Stores contacts before the start: (name, category, phone, description)."""
        with sqlite3.connect(self.database) as db:
            for name, category, phone, description in contacts:
                db.execute("insert into tblPhones (Name, Field1, Description, CatID) values (?, ?, ?,"
                           " (select ID from tblCategory where CatName = ?))", (name, phone, description, category))

    def stop(self):
        for process in self.copies:
            if process.poll() is None:
                process.kill()
                process.wait(10)

    def remove(self):
        for folder in (self.folder, self.runtime, self.config):
            shutil.rmtree(folder, ignore_errors=True)

    def wait_exit(self, process=None, timeout=PATIENCE):
        process = process or self.process
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailed("the program did not end")


def jalali_today():
    """Today's date in the Jalali calendar as yyyy/mm/dd."""
    today = datetime.date.today()
    gy, gm, gd = today.year, today.month, today.day
    g_days = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
    gy2 = gy + 1 if gm > 2 else gy
    days = 355666 + 365 * gy + (gy2 + 3) // 4 - (gy2 + 99) // 100 + (gy2 + 399) // 400 + gd + g_days[gm - 1]
    jy = -1595 + 33 * (days // 12053)
    days %= 12053
    jy += 4 * (days // 1461)
    days %= 1461
    if days > 365:
        jy += (days - 1) // 365
        days = (days - 1) % 365
    if days < 186:
        jm, jd = 1 + days // 31, 1 + days % 31
    else:
        jm, jd = 7 + (days - 186) // 30, 1 + (days - 186) % 30
    return "%04d/%02d/%02d" % (jy, jm, jd)
