#!/usr/bin/env python3
"""Checks that no folder includes a folder above it.

The order is the build order of the subsystem folders, lowest first. A source file may include
headers of its own folder and of folders listed before it; tests, benchmarks and tools may include
anything. Prints every offending include and exits 1 when there is one.
"""
import pathlib
import re
import sys

from source_includes import includes

ORDER = ["platform", "core", "catalogue", "document", "solver", "calc", "reports", "assembly",
         "solar", "engines", "gridforms", "ui", "view3d", "calcui", "app"]
# The calculation library stands beside the program: it sees core only.
ALLOWED_EXTRA = {"solver": {"platform", "core"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)


def main(root: pathlib.Path) -> int:
    bad = []
    rank = {name: i for i, name in enumerate(ORDER)}
    for folder in ORDER:
        base = root / folder
        if not base.is_dir():
            continue
        allowed = ALLOWED_EXTRA.get(folder, set(ORDER[: rank[folder] + 1])) | {folder}
        for path, line, target in includes(base, INCLUDE):
            if target in rank and target not in allowed:
                bad.append(f"{path.relative_to(root)}:{line}: includes {target}/")
    for entry in bad:
        print(entry)
    print(f"{len(bad)} include(s) across layers")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()))
