#!/usr/bin/env python3
"""Checks that every program the tests, scripts and the program call comes
from a Debian package that scripts/install-deps.sh names, so that a fresh
machine gets it from `make test` and `make run`.

What counts as a call: the command words of shell scripts and of the
Makefile's recipes, the programs of CMake's COMMAND and find_program, and
the C++ and Python string literals that stand where a program is named (the
first of several arguments or items, a command list's first item) and are a
program's name or an absolute path. Each is looked for in Debian's program
folders; one found there must belong to a package that install-deps.sh
names, to a package one of those depends on directly, or to an essential or
required package (coreutils, dash, mount...). A command word found nowhere
is a finding too: a script would fail on it.

Usage: check_dependencies.py <source folder> [--drop PACKAGE...]
--drop takes packages out of install-deps.sh's list first: the check must
then fail for each program they provide. Prints each finding; exit status 1
when there is one. Checks itself first on examples it must catch.
"""
import ast
import glob
import os
import re
import shlex
import subprocess
import sys

PROGRAM_FOLDERS = ["/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/libexec", *sorted(glob.glob("/usr/lib/postgresql/*/bin"))]
OWN_PROGRAMS = {"phonebook", "phonebook_screenshots"}
SKIPPED_FOLDERS = {".git", "node_modules", "corpus", "crashes", "real"}
SHELL_WORDS = {
    "if", "then", "else", "elif", "fi", "for", "while", "until", "do", "done", "case", "esac", "in", "function",
    "echo", "cd", "set", "export", "exit", "return", "local", "trap", "wait", "kill", "read", "printf", "shift",
    "eval", "exec", "true", "false", "unset", "command", "type", "break", "continue", "ulimit", "umask", ":", ".",
    "source", "test", "[", "[[", "]]", "!", "{", "}", "(", ")", "time",
}
# Words after which a shell's next word is a command again.
KEYWORDS_BEFORE_COMMANDS = {"then", "do", "else", "elif", "if", "while", "until", "!", "exec", "sudo", "$SUDO", "nohup"}
WORD = re.compile(r"^[A-Za-z][A-Za-z0-9_.+-]{2,}$")
CPP_PROGRAM = re.compile(r'[({]\s*QStringLiteral\("([^"\\]+)"\)\s*,|findExecutable\(\s*QStringLiteral\("([^"\\]+)"\)\)')


def install_deps_packages(source):
    text = open(os.path.join(source, "scripts", "install-deps.sh"), encoding="utf-8").read()
    listed = re.search(r'^PACKAGES="([^"]*)"', text, re.M)
    packages = set(listed.group(1).split()) if listed else set()
    packages |= set(re.findall(r'PACKAGES="\$PACKAGES ([^"]*)"', text))
    return packages


def shell_command_words(text):
    """The words in command position of a shell text: its first word and the
    first after each operator, keyword, assignment and `command -v`."""
    text = re.sub(r"\$\(\([^()]*\)\)", "0", text.replace("\\\n", " "))
    functions = set(re.findall(r"(?m)^\s*([A-Za-z_][\w-]*)\s*\(\)", text))
    lexer = shlex.shlex(text, posix=True, punctuation_chars=";&|(){}<>\n")
    lexer.whitespace = " \t\r"
    lexer.commenters = "#"
    lexer.wordchars += "$@%^*+=:,./-~[]!?"
    try:
        tokens = list(lexer)
    except ValueError:
        return
    at_command = True
    after_env = False
    skip_next = False
    for n, token in enumerate(tokens):
        # A program in a folder named by a variable: "$bin/pg_ctl".
        in_folder = re.match(r"^\$\{?\w+\}?/([A-Za-z][\w.+-]*)$", token)
        if in_folder:
            yield in_folder.group(1), False
        if skip_next:
            skip_next = False
            continue
        if set(token) <= set(";&|(){}\n"):
            at_command = True
            after_env = False
            continue
        if after_env and (token.startswith("-") or "=" in token):
            skip_next = token == "-u"
            continue
        if set(token) <= set("<>&0123456789") and ("<" in token or ">" in token):
            skip_next = True
            continue
        if not at_command:
            continue
        following = tokens[n + 1] if n + 1 < len(tokens) else ""
        if token in KEYWORDS_BEFORE_COMMANDS or re.match(r"^[A-Za-z_]\w*=", token):
            continue
        if token == "command" and following == "-v":
            skip_next = True
            continue
        if token == "env":
            after_env = True  # its options and assignments, then the command
            continue
        at_command = after_env = False
        if token.startswith("-") or following.startswith(")") or token in SHELL_WORDS or token in functions:
            continue
        if "$" in token or token.startswith(("./", "@./", "..")) or not token.strip("@-"):
            continue
        yield token.lstrip("@-"), True


def makefile_command_words(text):
    recipes = "\n".join(line[1:] for line in text.splitlines() if line.startswith("\t"))
    while re.search(r"\$\([^()]*\)", recipes):
        recipes = re.sub(r"\$\([^()]*\)", "$X", recipes)
    return shell_command_words(recipes.replace("$$", "$"))


def cmake_command_words(text):
    text = re.sub(r"(?m)#.*$", "", text)
    words = [m.group(1) for m in re.finditer(r"\bCOMMAND\s+([^\s)]+)", text)]
    words += [m.group(1) for m in re.finditer(r"find_program\s*\(\s*\w+\s+(?:NAMES\s+)?([^\s)]+)", text)]
    return [(w, True) for w in words if "$" not in w and "::" not in w]


def literal_words(path, text):
    """String literals that name a program where a program is named: in C++
    the first of a call's or a list's several items, or what findExecutable
    looks for; in Python the first item of a list or tuple (a command)."""
    if path.endswith(".py"):
        try:
            lists = [n for n in ast.walk(ast.parse(text)) if isinstance(n, (ast.List, ast.Tuple))]
        except SyntaxError:
            lists = []
        literals = [n.elts[0].value for n in lists if n.elts and isinstance(n.elts[0], ast.Constant)
                    and isinstance(n.elts[0].value, str)]
    else:
        literals = [first or second for first, second in CPP_PROGRAM.findall(text)]
    return [(s, False) for s in literals if WORD.match(s) or re.match(r"^/usr/(s?bin|libexec|lib/postgresql)/[^\s]+$", s)]


def words_of(name, text):
    """(word, strong) of a file: strong when the word is surely a command."""
    if name.endswith(".sh"):
        return list(shell_command_words(text))
    if name == "Makefile":
        return list(makefile_command_words(text))
    if name == "CMakeLists.txt" or name.endswith(".cmake"):
        return cmake_command_words(text)
    if name.endswith((".cpp", ".h", ".py")):
        return literal_words(name, text)
    return []


def calls(source):
    """(word, where, strong) of every file under source."""
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [s for s in subfolders if s not in SKIPPED_FOLDERS and not s.startswith("build")]
        for name in files:
            path = os.path.join(folder, name)
            if os.path.samefile(path, __file__):
                continue
            where = os.path.relpath(path, source)
            try:
                text = open(path, encoding="utf-8").read()
            except (UnicodeDecodeError, OSError):
                continue
            for word, strong in words_of(name, text):
                yield word, where, strong


def locate(word):
    if word.startswith("/"):
        return word if os.path.isfile(word) else None
    for folder in PROGRAM_FOLDERS:
        candidate = os.path.join(folder, word)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


def installed_files():
    """Every file dpkg installed, with its package."""
    owners = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[:-len(".list")].split(":")[0]
        with open(listing, encoding="utf-8", errors="replace") as files:
            for line in files:
                owners.setdefault(line.rstrip("\n"), package)
    return owners


def owner(path, owners):
    """The package that installed the file, under either spelling of a
    merged /usr, or of the file a link leads to."""
    merged = path[len("/usr"):] if path.startswith("/usr/") else "/usr" + path
    for spelling in (path, merged, os.path.realpath(path)):
        if spelling in owners:
            return owners[spelling]
    return None


def package_fields(package, cache={}):
    if not cache:
        result = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Essential}\t${Priority}\t${Depends}, "
                                 "${Pre-Depends}\n"], capture_output=True, text=True, check=True)
        for line in result.stdout.splitlines():
            fields = line.split("\t")
            cache[fields[0]] = fields[1:]
    return cache.get(package, ["", "", ""])


def depended_on(packages):
    named = set()
    for package in packages:
        named |= {re.split(r"[\s:(]", alternative.strip())[0]
                  for alternative in re.split(r"[,|]", package_fields(package)[2]) if alternative.strip()}
    return named


def findings(calls_found, packages, owners):
    allowed = packages | depended_on(packages)
    reported = set()
    for word, where, strong in calls_found:
        if os.path.basename(word) in OWN_PROGRAMS:
            continue
        path = locate(word)
        if path is None:
            if strong and (word, where) not in reported:
                reported.add((word, where))
                yield f"{where}: calls {word}, which no package on this machine provides"
            continue
        package = owner(path, owners)
        if package is None:
            if strong:
                yield f"{where}: calls {word} ({path}), which no Debian package installed"
            continue
        essential, priority = package_fields(package)[:2]
        if package in allowed or essential == "yes" or priority == "required":
            continue
        if (word, package) not in reported:
            reported.add((word, package))
            yield f"{where}: calls {word} ({path}) from the package {package}, which scripts/install-deps.sh does not name"


def check_itself(owners):
    """Examples the check must catch: each calls a program whose package is
    left out of the list it is given."""
    examples = [
        ("with.sh", "set -eu\nXDG_RUNTIME_DIR=$x weston --backend=headless-backend.so &\n", "weston", "weston"),
        ("cluster.sh", 'as_owner() { runuser -u postgres -- "$@"; }\nas_owner "$bin/pg_ctl" -D "$dir" start\n', "pg_ctl",
         "postgresql-15"),
        ("run.sh", "if ! env -u DISPLAY A=1 pdftotext -v; then exit 1; fi\n", "pdftotext", "poppler-utils"),
        ("tst.cpp", 'p.start(QStringLiteral("mdb-json"), {path});', "mdb-json", "mdbtools"),
        ("h.py", 'subprocess.run(["xdotool", "key", "Return"])', "xdotool", "xdotool"),
        ("CMakeLists.txt", "add_test(NAME x COMMAND xvfb-run -a prog)", "xvfb-run", "xvfb"),
        ("Makefile", "shot:\n\t@xvfb-run -a ./prog\n", "xvfb-run", "xvfb"),
    ]
    failures = []
    for name, text, program, package in examples:
        if locate(program) is None:
            failures.append(f"self-check: {program} is not installed, so the example {name} proves nothing")
            continue
        words = words_of(name, text)
        caught = list(findings([(w, name, s) for w, s in words], set(), owners))
        if not any(program in f and package in f for f in caught):
            failures.append(f"self-check: the call of {program} in {name} went unnoticed ({caught})")
        if list(findings([(w, name, s) for w, s in words], {package}, owners)):
            failures.append(f"self-check: {name} is refused although {package} is named")
    return failures


def main():
    arguments = sys.argv[1:]
    if not arguments:
        print(__doc__)
        return 2
    source = arguments[0]
    dropped = set(arguments[arguments.index("--drop") + 1:]) if "--drop" in arguments else set()
    owners = installed_files()
    problems = check_itself(owners)
    packages = install_deps_packages(source) - dropped
    if not packages:
        problems.append("scripts/install-deps.sh names no packages")
    problems += list(findings(list(calls(source)), packages, owners))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
