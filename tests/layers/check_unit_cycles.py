#!/usr/bin/env python3
"""Checks that the units of the lowest folders include each other without a cycle.

A unit is a header with the source of the same name beside it (core/Log.h and core/Log.cpp); a
unit uses another when either of its files includes the other's header. The arguments after the
root name folders ("platform": every unit in it) or single units ("core/Log"); no cycle within
their folders may pass through them, so each can be read, built and tested on top of the ones it
uses. A name with a leading '-' takes that unit out of a named folder ("-core/Xml"). Prints every
such cycle and exits 1 when there is one.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.M)


def units(root: pathlib.Path, folder: str) -> dict:
    uses = {}
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        unit = str(path.relative_to(root).with_suffix(""))
        found = uses.setdefault(unit, set())
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
            target = match.group(1)
            if target != unit and target.startswith(folder + "/"):
                found.add(target)
    return uses


def cycles(uses: dict) -> list:
    found, state, stack = [], {}, []

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for target in sorted(uses.get(unit, ())):
            if state.get(target) == "open":
                found.append(stack[stack.index(target):] + [target])
            elif target not in state:
                visit(target)
        stack.pop()
        state[unit] = "done"

    for unit in sorted(uses):
        if unit not in state:
            visit(unit)
    return found


def main(root: pathlib.Path, names: list) -> int:
    left_out = {name[1:] for name in names if name.startswith("-")}
    names = [name for name in names if not name.startswith("-")]

    def named(unit):
        return unit not in left_out and any(unit == name or unit.startswith(name + "/") for name in names)

    found = []
    for folder in sorted({name.split("/")[0] for name in names}):
        found += [cycle for cycle in cycles(units(root, folder)) if any(named(unit) for unit in cycle)]
    for cycle in found:
        print(" -> ".join(cycle))
    print(f"{len(found)} include cycle(s) through {', '.join(names)}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]).resolve(), sys.argv[2:]))
