"""The includes of the program's source files, for the checks of what a folder may include."""
import pathlib
import re
from typing import Iterator, Tuple

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def includes(base: pathlib.Path, pattern: re.Pattern) -> Iterator[Tuple[pathlib.Path, int, str]]:
    """Every match of pattern's first group in the sources below base: (file, line, group)."""
    for path in sorted(base.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in pattern.finditer(text):
            yield path, text.count("\n", 0, match.start()) + 1, match.group(1)
