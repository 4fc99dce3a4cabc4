#!/usr/bin/env python3
"""Lists every process-wide variable of the program as the compiler built it, and checks that the
house rules describe each.

A variable that outlives the call that made it (a function's static, a namespace's or a class's
variable, a thread's variable) and is not a constant is state every caller shares:
docs/contributing.md lists each under "Process-wide state" with the rule it keeps.

The list is the compiler's, not a reading of the sources: every object of static storage that the
built objects of the program's folders keep in writable memory (the symbol tables objdump prints:
sections .bss, .data, .tbss and .tdata; the compiler puts what never changes in .rodata and
.data.rel.ro), less what the compiler adds of its own (guard variables, exception tables' references)
and what the libraries' headers bring (std, boost, fmt, the formula parser's). An object of the list
declared const (top-level: `const std::vector<...> names`, `const char* const p`; not
`const char* p`, a pointer that changes) is a constant whose value is made when it is first used:
not state. Each variable's declaration is found in the sources the object was compiled from (a
unity object's included sources; a header's when none of them declares it).

A variable is described by an entry of the section (a table row, a list item or a paragraph) that
names both its file, by its path (folder/File.cpp or folder/File.h) or by its file name (for a
function's static, a header the file includes that declares the function will do), and the
variable itself in backticks: a namespace's or a class's variable by its name (`BatchMode`), a
function's static by the function it is reached through (`Disciplines()`) and, where that function
keeps more than one, by its own name as well (`sheetLibrary()` ... `once`). A file named for one
variable describes no other: each is counted. Prints every variable not described (with --list,
every variable), the count, and exits 1 when one is not described or when no built object is found.

Usage: check_process_state.py <source folder> <build folder> [--list]
"""
import pathlib
import re
import subprocess
import sys

FOLDERS = ["platform", "core", "catalogue", "document", "solver", "calc", "reports", "assembly",
           "solar", "gridforms", "ui", "view3d", "calcui", "app"]
SECTION = "## Process-wide state"

WRITABLE = ('.bss', '.data', '.tbss', '.tdata')
# Symbols of the libraries' headers and of the compiler.
FOREIGN = re.compile(r'^(?:std::|__gnu_cxx::|boost::|fmt::|nlohmann::|mu::|testing::|Eigen::|__|\.hidden |'
                     r'guard variable for |typeinfo |vtable |VTT |construction vtable |TLS |DW\.ref)')
SYMBOL = re.compile(r'^[0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+ (.*)$')


def symbols(obj: pathlib.Path):
    """The demangled names of the object's static-storage objects in writable memory."""
    out = subprocess.run(['objdump', '-t', '-C', str(obj)], capture_output=True, text=True, check=True).stdout
    names = []
    for line in out.splitlines():
        match = SYMBOL.match(line)
        if not match:
            continue
        flags, section, name = match.groups()
        if not section.startswith(WRITABLE) or section.startswith('.data.rel.ro'):
            continue
        thread = section.startswith(('.tbss', '.tdata'))
        if flags[6] != 'O' and not thread:
            continue
        if FOREIGN.match(name):
            continue
        names.append(name)
    return names


def sources_of(obj: pathlib.Path, build: pathlib.Path, root: pathlib.Path):
    """The sources (relative to root) the object was compiled from."""
    rel = obj.relative_to(build).as_posix()
    folder, _, rest = rel.partition('/CMakeFiles/')
    source = rest.split('/', 1)[1][:-len('.o')]
    if '/Unity/' in '/' + source:
        unity = build / rel[:-len('.o')]
        found = []
        for include in re.findall(r'#include "([^"]+)"', unity.read_text(encoding='utf-8', errors='replace')):
            path = pathlib.Path(include)
            try:
                found.append(path.resolve().relative_to(root).as_posix())
            except ValueError:
                found.append(path.as_posix())
        return found
    source = source.replace('__/', '../')
    return [(pathlib.PurePosixPath(folder) / source).as_posix()]


def split_name(name: str):
    """(function the variable is a static of, or "", the variable's name) of a demangled name."""
    match = re.match(r'^(.*)::(\w+)$', name)
    if not match:
        return '', name
    owner, var = match.groups()
    if owner.endswith(' const'):
        owner = owner[:-len(' const')]
    if not owner.endswith(')') or owner.endswith('(anonymous namespace)'):
        return '', var
    depth = 0
    for i in range(len(owner) - 1, -1, -1):
        depth += {')': 1, '(': -1}.get(owner[i], 0)
        if depth == 0:
            head = re.sub(r'\[abi:\w+\]', '', owner[:i])
            while head.endswith('>'):  # a template's arguments
                level = 0
                for j in range(len(head) - 1, -1, -1):
                    level += {'>': 1, '<': -1}.get(head[j], 0)
                    if level == 0:
                        head = head[:j]
                        break
            function = re.search(r'(~?\w+|operator\W+)$', head)
            return (function.group(1) if function else ''), var
    return '', var


def without_comments(text: str) -> str:
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'"(?:[^"\\\n]|\\.)*"', '""', text)  # a text's words are no declaration
    return re.sub(r'//[^\n]*', '', text)


class Sources:
    def __init__(self, root: pathlib.Path):
        self.root = root
        self.texts = {}
        self.headers = [p.relative_to(root).as_posix() for folder in FOLDERS
                        for p in sorted((root / folder).rglob('*.h'))]

    def text(self, file: str) -> str:
        if file not in self.texts:
            path = self.root / file
            self.texts[file] = without_comments(path.read_text(encoding='utf-8', errors='replace')) \
                if path.is_file() else ''
        return self.texts[file]

    def declaration(self, files, function: str, var: str):
        """(file, declaration text) of the variable in the first of files that declares it."""
        # One line: the variable after its type (which may hold a function type's parentheses),
        # one of several declared together, then its initialiser or the end of the declaration.
        tail = r'\s*(?:\[[^\]]*\])*\s*(?:[;={(,]|$)'
        static = re.compile(r'^[^;{}\n]*\b(?:static|thread_local)\b[^;{}=\n]*?[\s*&,]' + re.escape(var) + tail, re.M)
        scoped = re.compile(r'^(?:inline\s+)?[A-Za-z_][^;{}=\n]*?[\s*&:,]' + re.escape(var) + tail, re.M)
        called = re.compile(('' if function.startswith('~') else r'\b') + re.escape(function) + r'\s*\(')
        for file in files:
            text = self.text(file)
            if function and not called.search(text):
                continue
            for pattern in (static,) if function else (scoped, static):
                match = pattern.search(text)
                if match:
                    return file, match.group(0)
        return None, None


def is_constant(declaration: str, var: str) -> bool:
    """Whether the declared object itself is const (not what it points to)."""
    head = declaration[:declaration.rfind(var)]
    for opening, closing in (('<', '>'), ('(', ')')):
        while True:
            reduced = re.sub(re.escape(opening) + r'[^' + re.escape(opening + closing) + r']*' + re.escape(closing),
                             ' ', head)
            if reduced == head:
                break
            head = reduced
    if '*' in head or '&' in head:
        head = head[max(head.rfind('*'), head.rfind('&')) + 1:]
    return re.search(r'\b(?:const|constexpr)\b', head) is not None


def process_state(root: pathlib.Path, build: pathlib.Path):
    """[(file, function, variable, symbol)] of every process-wide variable, and the objects read."""
    sources = Sources(root)
    found = {}
    objects = []
    for folder in FOLDERS:
        base = build / folder / 'CMakeFiles'
        if base.is_dir():
            objects += sorted(base.rglob('*.o'))
    for obj in objects:
        names = symbols(obj)
        if not names:
            continue
        own = sources_of(obj, build, root)
        for name in names:
            if name in found:
                continue  # a header's variable, in every object that uses it
            function, var = split_name(name)
            file, declaration = sources.declaration(own, function, var)
            if not file:
                file, declaration = sources.declaration(sources.headers, function, var)
            if declaration and is_constant(declaration, var):
                found[name] = None
                continue
            found[name] = (file or '(declaration not found)', function, var, name)
    return sorted(v for v in found.values() if v), len(objects)


def named(rules: str, text: str) -> bool:
    return re.search(r'(?<![\w/])' + re.escape(text) + r'(?![\w/])', rules) is not None


def file_described(rules: str, file: str) -> bool:
    stem = file.rsplit('.', 1)[0]
    name = file.rsplit('/', 1)[-1]
    return named(rules, stem + '.cpp') or named(rules, stem + '.h') or named(rules, name)


def entries(rules: str):
    """The entries of the section: each table row, each list item at any depth (with the lines that
    go on with it) and each paragraph."""
    found = []
    current = []

    def close():
        if current:
            found.append(' '.join(current))
            current.clear()

    for line in rules.splitlines():
        if not line.strip():
            close()
        elif line.startswith('|'):
            close()
            found.append(line)
        elif re.match(r'\s*- ', line):
            close()
            current.append(line)
        else:
            current.append(line)
    close()
    return found


def code_spans(entry: str):
    return re.findall(r'`([^`]+)`', entry)


def names_function(spans, function: str) -> bool:
    """Whether a span names the function, called: `function()`, `Owner::function()`, `function(...)`."""
    pattern = re.compile(r'(?:^|[^\w~])' + re.escape(function) + r'\(')
    return any(pattern.search(span) for span in spans)


def names_variable(spans, var: str) -> bool:
    """Whether a span is the variable's name, alone or qualified (`Owner::var`)."""
    return any(re.fullmatch(r'(?:[\w:]+::)?' + re.escape(var), span.strip()) for span in spans)


def declaring_headers(sources, file: str, function: str):
    """The headers the file includes (as "folder/File.h") that declare the function."""
    if not function:
        return []
    called = re.compile(r'(?<![\w~])' + re.escape(function) + r'\s*\(')
    headers = []
    path = sources.root / file
    raw = path.read_text(encoding='utf-8', errors='replace') if path.is_file() else ''
    for include in re.findall(r'^\s*#\s*include\s+"([^"]+\.h)"', raw, re.M):
        if called.search(sources.text(include)):
            headers.append(include)
    return headers


def described(rules_entries, file: str, function: str, var: str, statics_of_function: int, headers=()) -> bool:
    """Whether an entry names the variable's file (or, for a function's static, a header the file
    includes that declares the function) and the variable (see the module's text)."""
    for entry in rules_entries:
        if not file_described(entry, file) and not any(file_described(entry, h) for h in headers):
            continue
        spans = code_spans(entry)
        if function:
            if names_function(spans, function) and (statics_of_function == 1 or names_variable(spans, var)):
                return True
        elif names_variable(spans, var):
            return True
    return False


def main(root: pathlib.Path, build: pathlib.Path, listing: bool) -> int:
    text = (root / 'docs' / 'contributing.md').read_text(encoding='utf-8')
    start = text.find(SECTION)
    if start < 0:
        print(f'docs/contributing.md has no section "{SECTION}"')
        return 1
    end = text.find('\n## ', start + len(SECTION))
    rules = text[start:end if end >= 0 else len(text)]
    state, objects = process_state(root, build)
    if not objects:
        print(f'no built object of the program under {build}: build it first')
        return 1
    rules_entries = entries(rules)
    sources = Sources(root)
    statics = {}
    for file, function, _, _ in state:
        if function:
            statics[(file, function)] = statics.get((file, function), 0) + 1
    missing = []
    for file, function, var, name in state:
        ok = described(rules_entries, file, function, var, statics.get((file, function), 0),
                       declaring_headers(sources, file, function))
        entry = f'{file}: {var}' + (f' (in {function})' if function else '')
        if not ok:
            missing.append(entry)
        if listing:
            print(('  ' if ok else '! ') + entry)
    for entry in missing:
        print(entry)
    files = len({file for file, _, _, _ in state})
    print(f'{len(state)} process-wide variables in {files} files (the compiler\'s symbols of {objects} objects); '
          f'{len(missing)} not named, each with its file, under "{SECTION}"')
    return 1 if missing or not state else 0


if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if a != '--list']
    if len(args) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(pathlib.Path(args[0]).resolve(), pathlib.Path(args[1]).resolve(), '--list' in sys.argv))
