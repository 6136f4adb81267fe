#!/usr/bin/env python3
"""Reads the program's sources for two rules. (That SQL carries no value is
held by the compiler: statements are of type Sql, see src/store/engine/Sql.h.)

Shell: no command line goes through a shell or is split into words. The
program starts other programs only by name with a list of arguments, so no
text becomes part of a command; system(), popen(), "sh -c" and QProcess
calls given a whole command line are named wherever they appear.

Guards: a guarded procedure's text carries its kind, "(Sub)" or
"(Function)", and its own statements are numbered from 8 (lines 1 to 7 are
the guard's and its entry hook's): g(8, ...), g.test(9, ...), g.value(10, ...)
and helpers given the guard and a number, holds(g, 11, ...). The protection
module's guards (Guard::Protector) number on through the module and carry the
bare name; a silent guard (Guard::Silent) has no text, but its statements are
numbered like any other.

Usage: check_sources.py <src folder>. Prints each finding; exit status 1 when
there is one. Checks itself first on examples that each rule must catch.
"""
import pathlib
import re
import sys

STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def code_without_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


SHELL = [
    (re.compile(r"(?<![\w.:])(std::)?(system|popen)\s*\("), "runs a command line through a shell", False),
    (re.compile(r"\bexec[lv]p?e?\s*\("), "starts a program by hand", False),
    (re.compile(r"\"(/bin/|/usr/bin/)?(ba|da|z)?sh\"|\"-c\""), "hands a command line to a shell", False),
    (re.compile(r"\bstartCommand\s*\(|(startDetached|QProcess::execute|[Pp]rocess\w*(\.|->)start)\s*\(([^,()]|\([^()]*\))*\)"),
     "hands one command line to be split into words", True),
]


def shell_findings(name, text):
    code = code_without_comments(text)
    starts_programs = "QProcess" in code
    for number, line in enumerate(code.splitlines(), 1):
        for pattern, what, needs_qprocess in SHELL:
            if pattern.search(line) and (starts_programs or not needs_qprocess):
                yield f"{name}:{number}: {what}: {line.strip()}"


GUARD = re.compile(r"\bGuard\s+([A-Za-z_]\w*)\s*\(")
PROCEDURE_TEXT = re.compile(r"^[A-Za-z_]\w*\((Sub|Function)\)$")
FIRST_STATEMENT = 8
CHAR = re.compile(r"'(?:\\.|[^'\\])'")


def blanked(code):
    """The code with the insides of string and character literals blanked, so
    that braces and parentheses in them count for nothing; offsets are kept."""
    keep_quotes = lambda m: m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[-1]
    return CHAR.sub(keep_quotes, STRING.sub(keep_quotes, code))


def closing(code, start, opening, closer):
    """The offset just past the bracket that closes the one open before start
    (depth 1 at start), or the end of the code."""
    depth = 1
    for i in range(start, len(code)):
        if code[i] == opening:
            depth += 1
        elif code[i] == closer:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def guard_findings(name, text):
    code = code_without_comments(text)
    plain = blanked(code)
    line_of = lambda offset: code.count("\n", 0, offset) + 1
    found = set()
    for guard in GUARD.finditer(plain):
        var = guard.group(1)
        args_end = closing(plain, guard.end(), "(", ")")
        args = code[guard.end():args_end - 1]
        if "Guard::Protector" in args:
            continue
        if "Guard::Silent" not in args:
            texts = STRING.findall(args)
            procedure = texts[-1][1:-1] if texts else ""
            if not PROCEDURE_TEXT.match(procedure):
                found.add((line_of(guard.start()),
                           f"procedure text {texts[-1] if texts else args.strip()!r} lacks its kind: "
                           f"name it \"Name(Sub)\" or \"Name(Function)\""))
        scope_end = closing(plain, args_end, "{", "}")
        scope = plain[args_end:scope_end]
        numbered = re.compile(rf"\b{var}\s*(?:\.\s*(?:test|value)\s*)?\(\s*(\d+)\s*,"
                              rf"|\b[A-Za-z_]\w*\s*\(\s*{var}\s*,\s*(\d+)\s*,")
        for statement in numbered.finditer(scope):
            number = int(statement.group(1) or statement.group(2))
            if number < FIRST_STATEMENT:
                found.add((line_of(args_end + statement.start()),
                           f"statement numbered {number}: a procedure's own statements start at "
                           f"{FIRST_STATEMENT}"))
    for line, what in sorted(found):
        yield f"{name}:{line}: {what}"


def self_check():
    must_catch = {
        "system": 'std::system(qPrintable(path));',
        "sh -c": 'QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), text});',
        "command line": 'QProcess::startDetached(QStringLiteral("xdg-open ") + path);',
        "split command": 'QProcess process; process.startCommand(text);',
    }
    for what, code in must_catch.items():
        if not list(shell_findings("example QProcess", code)):
            sys.exit(f"the check misses {what}: {code}")

    guard_must_catch = {
        "a text without its kind": 'void F() { Guard g(Module, QStringLiteral("Form_Load")); g(8, [&] { x(); }); }',
        "a kind the program has not": 'void F() { Guard g(Module, QStringLiteral("Form_Load(Event)")); }',
        "a text that is not written out": 'void F() { Guard g(Module, procedure); }',
        "a statement numbered from 1": 'void F() { Guard g(Module, QStringLiteral("F(Sub)")); g(3, [&] { x(); }); }',
        "a test below 8": 'bool F() { Guard g(M, QStringLiteral("F(Function)")); if (g.test(5, [&] { return y; })) {} }',
        "a value below 8": 'int F() { Guard guard(M, QStringLiteral("F(Function)")); return guard.value(2, [] { return 1; }); }',
        "a helper's number below 8":
            'void F() { Guard g(M, QStringLiteral("F(Sub)")); while (holds(g, 4, [&] { return y; })) {} }',
        "a silent guard's statement below 8": 'void T() { Guard g(Guard::Silent{}); g(2, [&] { x(); }); }',
        "a lambda's own guard":
            'X() { connect(a, &A::b, this, [this] { Guard g(M, QStringLiteral("A_b(Sub)")); g(1, [&] { x(); }); }); }',
    }
    for what, code in guard_must_catch.items():
        if not list(guard_findings("example", code)):
            sys.exit(f"the check misses {what}: {code}")
    guard_fine = {
        "a numbered procedure": 'void F() { Guard g(M, QStringLiteral("F(Sub)")); g(8, [&] { s("{"); });'
                                ' if (g.test(9, [&] { return c == \'}\'; })) g(10, [&] { y(); }); }'
                                ' void G() { h(1, 2); z(3, 4); }',
        "a function": 'int F() { Guard g(M, QStringLiteral("F(Function)")); return g.value(8, [] { return 1; }); }',
        "the protection module": 'void vbwProcIn() { Guard g(Guard::Protector{}, QStringLiteral("vbwProcIn"));'
                                 ' g(41, [&] { x(); }); } void W() { Guard g(Guard::Protector{},'
                                 ' QStringLiteral("WriteToLogFile")); g(3, [&] { y(); }); }',
        "a silent guard": 'void T() { Guard g(Guard::Silent{}); g(8, [&] { x(); }); }',
        "a statement after the guard's procedure": 'void F() { Guard g(M, QStringLiteral("F(Sub)")); }'
                                                   ' void G() { g(1, 2); }',
    }
    for what, code in guard_fine.items():
        findings = list(guard_findings("example", code))
        if findings:
            sys.exit(f"the check refuses {what}: {findings}")


def main():
    self_check()
    root = pathlib.Path(sys.argv[1])
    findings, files = [], 0
    for path in sorted(root.rglob("*.cpp")) + sorted(root.rglob("*.h")):
        files += 1
        text = path.read_text(encoding="utf-8")
        name = str(path.relative_to(root))
        findings += shell_findings(name, text)
        findings += guard_findings(name, text)
    for finding in findings:
        print(finding)
    print(f"{files} source files read, {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
