#!/usr/bin/env python3
"""Checks that every process-wide variable of the program is described in the house rules.

A variable that outlives the call that made it (a function's static, a namespace's variable, a
thread's buffer) and is not a constant is state every caller shares: docs/contributing.md lists
each under "Process-wide state" with the rule it keeps. A file holding such a variable must be
named in that section, by its path (folder/File.cpp or folder/File.h) or by its file name; a
function's static may instead be named by its function, the accessor callers reach it through
(`Disciplines()`). Prints every variable the section leaves out and exits 1 when there is one.
"""
import pathlib
import re
import sys

FOLDERS = ["platform", "core", "catalogue", "document", "solver", "calc", "reports", "assembly",
           "solar", "gridforms", "ui", "view3d", "calcui", "app"]
SECTION = "## Process-wide state"

# A static or thread-local variable inside a function or a class, or at namespace scope.
STATIC = re.compile(r'^\s*(?:static\s+thread_local|thread_local\s+static|static|thread_local)\s+(.*)$')
# A variable defined at namespace scope (the code indents whatever is inside a function).
GLOBAL = re.compile(r'^[A-Za-z_][\w:<>, *&]*[ *&](\w+)(?:\[[^\]]*\])?(?:\s*=\s*[^;]*|\s*\{[^}]*\})?;\s*$')
NOT_A_VARIABLE = re.compile(r'^(?:using|typedef|return|class|struct|enum|namespace|template|friend|'
                            r'extern|const|constexpr|static_assert|case|goto|delete|else|public|'
                            r'private|protected)\b')
CONSTANT = re.compile(r'\b(?:const|constexpr|constinit)\b')


def without_comments(text: str) -> str:
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def variable_of(line: str):
    """The name of the mutable variable the line defines, else None."""
    match = STATIC.match(line)
    if match:
        rest = match.group(1)
        head = re.split(r'[={]', rest, maxsplit=1)[0]
        if CONSTANT.search(head) or '(' in head or not rest.rstrip().endswith((';', '{', '[] {', '= [] {')):
            return None
        name = re.search(r'(\w+)\s*(?:\[[^\]]*\])*\s*$', head.strip().rstrip(';'))
        return name.group(1) if name else None
    if line[:1].isspace() or NOT_A_VARIABLE.match(line):
        return None
    match = GLOBAL.match(line)
    if not match or CONSTANT.search(line.split('=')[0]):
        return None
    return match.group(1)


# The function a body line belongs to: the last line at namespace scope that names one.
FUNCTION = re.compile(r'^[A-Za-z_][^;(]*?(\w+)\s*\(')


def process_state(root: pathlib.Path):
    """file -> [(variable, the function it is a static of, or "")]."""
    found = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob('*')):
            if path.suffix not in ('.cpp', '.h') or not path.is_file():
                continue
            function = ''
            for line in without_comments(path.read_text(encoding='utf-8', errors='replace')).splitlines():
                opened = FUNCTION.match(line)
                if opened and not NOT_A_VARIABLE.match(line):
                    function = opened.group(1)
                name = variable_of(line)
                if name:
                    owner = function if line[:1].isspace() else ''
                    found.setdefault(path.relative_to(root).as_posix(), []).append((name, owner))
    return found


def named(rules: str, text: str) -> bool:
    return re.search(r'(?<![\w/])' + re.escape(text) + r'(?![\w/])', rules) is not None


def file_described(rules: str, file: str) -> bool:
    stem = file.rsplit('.', 1)[0]
    name = file.rsplit('/', 1)[-1]
    return named(rules, stem + '.cpp') or named(rules, stem + '.h') or named(rules, name)


def main(root: pathlib.Path) -> int:
    text = (root / 'docs' / 'contributing.md').read_text(encoding='utf-8')
    start = text.find(SECTION)
    if start < 0:
        print(f'docs/contributing.md has no section "{SECTION}"')
        return 1
    end = text.find('\n## ', start + len(SECTION))
    rules = text[start:end if end >= 0 else len(text)]
    state = process_state(root)
    missing = []
    for file, variables in sorted(state.items()):
        if file_described(rules, file):
            continue
        for name, owner in variables:
            if not (owner and re.search(r'\b' + re.escape(owner) + r'\(', rules)):
                missing.append(f'{file}: {name}' + (f' (in {owner})' if owner else ''))
    for entry in missing:
        print(entry)
    count = sum(len(variables) for variables in state.values())
    print(f'{count} process-wide variables in {len(state)} files; {len(missing)} not described under "{SECTION}"')
    return 1 if missing or not state else 0


if __name__ == '__main__':
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.').resolve()))
