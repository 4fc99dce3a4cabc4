#!/usr/bin/env python3
"""Checks that only platform/ reaches the operating system through its POSIX headers.

Every other folder of the program calls platform's free functions (platform/Platform.h) instead;
tests, benchmarks, tools and the stand-alone engines may include anything. Prints every offending
include and exits 1 when there is one.
"""
import pathlib
import re
import sys

from source_includes import includes

FOLDERS = ["core", "catalogue", "document", "solver", "calc", "reports", "assembly", "solar",
           "gridforms", "ui", "view3d", "calcui", "app"]
SYSTEM_HEADERS = {"unistd.h", "spawn.h", "sys/file.h", "sys/stat.h", "sys/wait.h", "sys/socket.h",
                  "pwd.h", "fcntl.h", "dirent.h", "signal.h", "csignal"}
INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def main(root: pathlib.Path) -> int:
    bad = []
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path, line, header in includes(base, INCLUDE):
            if header in SYSTEM_HEADERS:
                bad.append(f"{path.relative_to(root)}:{line}: includes <{header}>")
    for entry in bad:
        print(entry)
    print(f"{len(bad)} system header(s) outside platform/")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()))
