#!/usr/bin/env python3
"""Writes, in every source of the tree, the include lines of the text headers it uses.

    include-text-headers.py [--check] <generated texts folder> <source tree>

The build writes one header per text of the language workbook (scripts/generate-text-ids.py,
<build>/generated/core/texts/<Name>.h). A source that names a text (txt::Ready) includes that
text's header, and no other: a text added to the workbook then recompiles only the sources that
use it, where a source that includes the header of every text (core/TextIds.h) recompiles with any.

For each .cpp and .h of the tree (build folders and hidden folders left out) that includes
core/TextIds.h or a text header: the include of core/TextIds.h goes, the headers of the texts the
source names are included, and those of texts it no longer names go. The new lines take the place
of the first text include, sorted, in its block of includes. A name that is no text of the workbook
(in a comment, misspelt) gets no include: the compiler says what is wrong with it.

With --check nothing is written: the sources that would change are listed, and the exit status is
1 when there is one.
"""
import pathlib
import re
import sys

AGGREGATE = '#include "core/TextIds.h"'
TEXT_INCLUDE = re.compile(r'^#include "core/texts/(\w+)\.h"$')
USE = re.compile(r"\btxt::(\w+)")


def sources(root):
    for path in sorted(root.rglob("*")):
        parts = path.relative_to(root).parts
        if parts[0].startswith(("build", ".")) or path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        yield path


def rewritten(text, known):
    """The text with its text includes as the names it uses want them; None when it has none."""
    lines = text.split("\n")
    places = [i for i, line in enumerate(lines) if line == AGGREGATE or TEXT_INCLUDE.match(line)]
    if not places:
        return None
    body = "\n".join(line for i, line in enumerate(lines) if i not in places)
    used = sorted({name for name in USE.findall(body) if name in known})
    wanted = [f'#include "core/texts/{name}.h"' for name in used]
    first = places[0]
    kept = [line for i, line in enumerate(lines) if i not in places[1:]]
    # The first text include's place, within its block of includes: the new lines go where they
    # sort among the lines after it.
    at = first
    del kept[at]
    end = at
    while end < len(kept) and kept[end].startswith("#include "):
        end += 1
    while at < end and wanted and kept[at] < wanted[0]:
        at += 1
    kept[at:at] = wanted
    return "\n".join(kept)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    if len(args) != 2:
        raise SystemExit(__doc__)
    folder, root = pathlib.Path(args[0]), pathlib.Path(args[1])
    known = {p.stem for p in folder.glob("*.h")}
    if not known:
        raise SystemExit(f"no text header in {folder}: build the target tovra_text_ids first")
    changed = []
    for path in sources(root):
        text = path.read_text(encoding="utf-8")
        new = rewritten(text, known)
        if new is None or new == text:
            continue
        changed.append(path.relative_to(root).as_posix())
        if not check:
            path.write_text(new, encoding="utf-8")
    for name in changed:
        print(("includes texts it does not use, or lacks the header of one it uses (or includes core/TextIds.h): "
               if check else "rewritten: ") + name)
    print(f"{len(changed)} source(s) {'to rewrite' if check else 'rewritten'}")
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
