#!/usr/bin/env python3
"""Writes the manual page Tovra3D(1) from the program's own --help text, so that the two never
differ: each line "<words>: ..." at the start of a line opens a section ("usage" is the SYNOPSIS,
"switches" the OPTIONS), the lines of a section are kept as they are laid out.

    help-to-man.py <Tovra3D program> <version> <date YYYY-MM-DD> <output file>
"""
import subprocess
import sys

NAME_LINE = "Tovra3D \\- design and calculation of flue systems, boiler cascades and solar thermal plants"
DESCRIPTION = [
    "Without arguments Tovra3D opens its windows (a display is needed). With a switch and a project",
    "it runs unattended: no window opens, the results are written beside the project, and the exit",
    "status says whether the run completed. Every run is one process for one project, so a folder of",
    "projects runs on all cores (xargs -P, GNU parallel) or as the tasks of a cluster's job array.",
]
SECTIONS = {"usage": "SYNOPSIS", "switches": "OPTIONS", "exit status": "EXIT STATUS"}


def escape(line):
    # the characters a typesetter would make typographic: kept as the ASCII the user types
    line = line.replace("\\", "\\e").replace("-", "\\-").replace("~", "\\(ti").replace("^", "\\(ha")
    line = line.replace("'", "\\(aq").replace("`", "\\(ga")
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def main():
    program, version, date, output = sys.argv[1:5]
    text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    sections = []  # (title, lines)
    for line in text.splitlines():
        head, colon, rest = line.partition(":")
        if colon and head and not line[0].isspace() and all(c.isalpha() or c == " " for c in head):
            sections.append((SECTIONS.get(head, head.upper()), []))
            # the first line of the section keeps its column
            line = " " * (len(head) + 1) + rest
            if not rest.strip():
                continue
        if not sections:
            raise SystemExit("help-to-man: the help text does not start with a section")
        sections[-1][1].append(line)

    out = [f'.TH TOVRA3D 1 "{date}" "Tovra {version}" "User Commands"', ".SH NAME", NAME_LINE]
    for title, lines in sections:
        out.append(f'.SH "{title}"')
        if title == "OPTIONS":
            # the description comes before the options, as man pages have it
            out[-1:-1] = [".SH DESCRIPTION"] + [escape(l) for l in DESCRIPTION]
        out.append(".nf")
        # the help text's columns, one indentation less: man indents sections already
        indent = min((len(l) - len(l.lstrip()) for l in lines if l.strip()), default=0)
        out.extend(escape(l[indent:]) for l in lines)
        out.append(".fi")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
