#!/usr/bin/env python3
"""Reads the program's sources for two rules.

SQL: every statement text is built from constants: string literals, column
names made from field numbers, and "?" placeholders. A statement that pastes
in anything else (a name, a search text, a value read from a file) is named.

Shell: no command line goes through a shell or is split into words. The
program starts other programs only by name with a list of arguments, so no
text becomes part of a command; system(), popen(), "sh -c" and QProcess
calls given a whole command line are named wherever they appear.

Usage: check_sources.py <src folder>. Prints each finding; exit status 1 when
there is one. Checks itself first on examples that each rule must catch.
"""
import pathlib
import re
import sys

SQL_WORDS = re.compile(r"\b(select|insert\s+into|update|delete\s+from|where|values|pragma|order\s+by)\b", re.I)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
# Names that give only column names, placeholders or statements of the
# program's own: fieldColumn(n) is "Field" + a number; columns and tests are
# lists of such names; source_ is a result set's own statement;
# searchedColumnList() is the searched columns' names; the search's range is
# one of its literal window conditions and offset its fixed window size.
CONSTANT_PARTS = {
    "fieldColumn", "columns", "tests", "column", "QStringList", "QStringLiteral", "QLatin1Char",
    "QLatin1String", "source_", "statement", "searchedColumnList", "range", "offset",
}


def code_without_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def statements(text):
    """(line, statement text) for each ;-ended statement, strings kept whole."""
    start, line, i, in_string = 0, 1, 0, False
    start_line = 1
    while i < len(text):
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in ";{}":
            yield start_line, text[start:i]
            start, start_line = i + 1, line
        if c == "\n":
            line += 1
            if start == i + 1 or text[start:i + 1].strip() == "":
                start_line = line
        i += 1


def pasted_parts(stmt):
    """The roots of the expressions joined to SQL text with + or .arg()."""
    code = STRING.sub('""', stmt)
    parts = re.findall(r"\+\s*([A-Za-z_]\w*)", code)
    parts += re.findall(r"\.arg\(\s*([A-Za-z_]\w*)", code)
    parts += re.findall(r"([A-Za-z_]\w*)\s*\+\s*(?:QStringLiteral|QLatin1String|\")", code)
    return [p for p in parts if p not in CONSTANT_PARTS]


def sql_findings(name, text):
    for line, stmt in statements(code_without_comments(text)):
        if not any(SQL_WORDS.search(s) for s in STRING.findall(stmt)):
            continue
        for part in pasted_parts(stmt):
            yield f"{name}:{line}: SQL text built with '{part}': bind it as a value instead"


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


def self_check():
    must_catch = {
        "concatenated name": 'q.exec(QStringLiteral("select * from tblPhones where Name = \'") + Name + "\'");',
        "arg with a value": 'sql = QStringLiteral("delete from tblCategory where CatName = \'%1\'").arg(CatName);',
        "system": 'std::system(qPrintable(path));',
        "sh -c": 'QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), text});',
        "command line": 'QProcess::startDetached(QStringLiteral("xdg-open ") + path);',
        "split command": 'QProcess process; process.startCommand(text);',
    }
    for what, code in must_catch.items():
        if not list(sql_findings("example", code)) and not list(shell_findings("example QProcess", code)):
            sys.exit(f"the check misses {what}: {code}")
    fine = 'sql = QStringLiteral("Update tblFieldName SET %1Name = ?").arg(fieldColumn(FieldCode));'
    if list(sql_findings("example", fine)):
        sys.exit(f"the check refuses a constant statement: {fine}")


def main():
    self_check()
    root = pathlib.Path(sys.argv[1])
    findings, files = [], 0
    for path in sorted(root.rglob("*.cpp")) + sorted(root.rglob("*.h")):
        files += 1
        text = path.read_text(encoding="utf-8")
        name = str(path.relative_to(root))
        findings += sql_findings(name, text)
        findings += shell_findings(name, text)
    for finding in findings:
        print(finding)
    print(f"{files} source files read, {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
