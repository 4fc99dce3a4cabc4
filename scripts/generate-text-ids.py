#!/usr/bin/env python3
"""Writes the named constants of the texts of the language workbook (Data/DbLanguages.xml): one
header per text, core/texts/<Name>.h beside the output header, and the output header
(core/TextIds.h) that includes them all.

    generate-text-ids.py <DbLanguages.xml> <output header>

The program looks a text up by its number (GetLanguageString(txt::Ready)); the number stays the key in
the workbook, and the code names it through the constant, so a misspelt name does not compile. A
source includes the header of each text it uses (#include "core/texts/Ready.h"; the script
include-text-headers.py writes those lines): a text added to the workbook then writes one new header,
which no source includes yet, and changes no other, so it recompiles only the sources that use it.

How a name is made, the same on every run for the same workbook:
  * The English text is cut into words: letters and digits, with the printf fields ("%s", "%d",
    "%1.2f" ...), the menus' "&" and every other sign left out, accented letters as plain ones. Each
    word starts with a capital, the rest keeps its case; an apostrophe inside a word joins it
    ("Designer's notes" -> Designers Notes), so does a hyphen after a digit ("2-D" -> 2D), and a menu
    text's shortcut after its tab is left out. A text of signs only is named by them ("%" -> Percent,
    "." -> Dot).
  * A name is its text's first four words, leaving out the words "the", "a" and "an" standing alone
    and the words that start with a digit, which come after the others ("Cannot read the file
    '%s'." -> CannotReadFile, "Discount 1" -> Discount1, "3-D design" -> Design3D); more words
    while another text's name would be the same, until the two differ ("Coverage target not met:
    collectors on the most ..." -> CoverageTargetNotMetCollectorsMostRoof, ...MostSizing).
  * Texts with the same words (the workbook holds "Delete" several times): the lowest number keeps
    the name, each other adds its number (Delete, Delete_906).
  * A name that would start with a digit, or that is a word the system headers take as a macro
    (None, Status, Success ...), gets the prefix "Text".
A text added to the workbook leaves the other names as they were, unless it shares their first words.
Each header is written only when its content changes, so an unchanged workbook rebuilds nothing, and
the header of a text no longer in the workbook is removed.
"""
import pathlib
import re
import sys
from xml.etree import ElementTree as ET

NS = {"ss": "urn:schemas-microsoft-com:office:spreadsheet"}
INDEX = "{urn:schemas-microsoft-com:office:spreadsheet}Index"
FIRST_WORDS = 4
# Words a name leaves out: they make it longer and tell no two texts apart.
ARTICLES = {"the", "a", "an"}
# Names the X11 and system headers define as macros; a constant of that name would not compile.
MACRO_NAMES = {"None", "Bool", "Status", "True", "False", "Success", "Always", "Above", "Below",
               "Opposite", "Complex", "Convex", "Nonconvex", "Unsorted", "Expose", "Button1",
               "DestroyAll", "FocusIn", "FocusOut", "KeyPress", "KeyRelease", "Time", "Window",
               "Font", "Pixmap", "Cursor", "Colormap", "Atom", "Display", "Visual", "Screen",
               "CurrentTime", "NoValue", "AllValues", "DELETE", "IN", "OUT", "ERROR", "MIN", "MAX"}
SIGN_NAMES = {".": "Dot", ",": "Comma", "%": "Percent", ":": "Colon", ";": "Semicolon", "-": "Dash",
              "/": "Slash", "+": "Plus", "*": "Star", "=": "Equals"}
PRINTF_FIELD = re.compile(r"%[-+ #0]*[0-9]*(?:\.[0-9]+)?[a-zA-Z]?")
WORD = re.compile(r"[^\W_]+", re.UNICODE)


def rows(path):
    """The rows of the workbook's first sheet as lists of cell texts."""
    tree = ET.parse(path)
    sheet = tree.getroot().find("ss:Worksheet", NS)
    out = []
    for row in sheet.findall(".//ss:Row", NS):
        cells = []
        for cell in row.findall("ss:Cell", NS):
            at = cell.get(INDEX)
            if at:
                while len(cells) < int(at) - 1:
                    cells.append("")
            data = cell.find("ss:Data", NS)
            cells.append(data.text if data is not None and data.text else "")
        out.append(cells)
    return out


def ascii_word(word):
    """The word with its accented letters as their plain letters ("Sì" -> "Si"); other signs dropped."""
    import unicodedata
    plain = unicodedata.normalize("NFKD", word).encode("ascii", "ignore").decode("ascii")
    return re.sub(r"[^A-Za-z0-9]", "", plain)


def words(text):
    """The words of a text, each with a capital; "the", "a" and "an" standing alone are left out."""
    # A menu text's shortcut after its tab ("&New...\\tCtrl+N") is not part of its name.
    text = re.sub(r"(\t|\\t)(Ctrl|Alt|Shift|F\d)\S*$", "", text or "").replace("&", "")
    if not WORD.search(text):
        # A text of signs only is named by its signs (".", "," and "%" name separators and units).
        return [SIGN_NAMES[c] for c in text if c in SIGN_NAMES]
    text = PRINTF_FIELD.sub(" ", text)
    # An apostrophe inside a word joins it ("Designer's" -> Designers).
    text = re.sub(r"(?<=\w)['\u2019](?=\w)", "", text)
    # "2-D" is one word.
    text = re.sub(r"(?<=\b\d)-(?=[A-Za-z]\b)", "", text)
    out = []
    for token in text.split():
        if re.sub(r"\W", "", token).lower() in ARTICLES:
            continue
        for w in WORD.findall(token):
            w = ascii_word(w)
            if w:
                out.append(w[0].upper() + w[1:])
    return out


def make_names(entries):
    """entries: (id, english) in the workbook's order -> {id: name}."""
    full = {i: words(en) for i, en in entries}
    plain = {}
    for i, _ in entries:
        kept = [w for w in full[i] if not w[0].isdigit()]
        # Words that start with a digit follow the others: they tell "Discount 1" from "Discount 2".
        plain[i] = kept + [w for w in full[i] if w[0].isdigit()]

    def candidate(i, n):
        return "".join(plain[i][:n])

    names = {}
    pending = [[i for i, _ in entries]]
    n = FIRST_WORDS
    while pending:
        next_pending = []
        for group in pending:
            sub = {}
            for i in group:
                sub.setdefault(candidate(i, n), []).append(i)
            for name, same in sub.items():
                if len(same) == 1:
                    names[same[0]] = name
                elif all(len(plain[i]) <= n for i in same):
                    # The same words: the lowest number keeps the name, the others add their number.
                    same.sort()
                    names[same[0]] = name
                    for i in same[1:]:
                        names[i] = f"{name or 'Text'}_{i}"
                else:
                    next_pending.append(same)
        pending = next_pending
        n += 1
    for i in names:
        name = names[i]
        if not name or name[0].isdigit() or name in MACRO_NAMES:
            names[i] = "Text" + name
    seen = {}
    for i, name in names.items():
        if name in seen:
            raise SystemExit(f"two texts named {name}: {seen[name]} and {i}")
        seen[name] = i
    return names


def write_if_changed(path, text):
    """Writes text into path unless it holds it already (its time stays, so nothing rebuilds)."""
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_suffix(path.suffix + ".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(path)


GENERATED = "// Written at build time from Data/DbLanguages.xml by scripts/generate-text-ids.py: do not edit."


def text_header(name, number, english):
    """The header of one text: its English words and its constant."""
    shown = " ".join((english or "").split())
    if len(shown) > 80:
        shown = shown[:77] + "..."
    return "\n".join([
        GENERATED,
        "#pragma once",
        "",
        "namespace txt {",
        f"// {shown}".rstrip().rstrip("\\"),
        f"inline constexpr int {name} = {number};",
        "} // namespace txt",
        "",
    ])


def main(source, target):
    table = rows(source)
    head = [h.strip().lower() for h in table[0]]
    at_id, at_en = head.index("id"), head.index("eng")
    entries = []
    for r in table[1:]:
        if len(r) <= at_id or not r[at_id].strip():
            continue
        cell = lambda k: r[k] if k < len(r) else ""
        entries.append((int(float(r[at_id])), cell(at_en)))
    names = make_names(entries)
    out = pathlib.Path(target)
    folder = out.parent / "texts"
    wanted = set()
    for i, en in entries:
        header = folder / f"{names[i]}.h"
        wanted.add(header.name)
        write_if_changed(header, text_header(names[i], i, en))
    if folder.exists():
        for old in folder.glob("*.h"):
            if old.name not in wanted:
                old.unlink()
    lines = [
        GENERATED,
        "// Every text of the language workbook: a source includes the headers of the texts it uses",
        "// (core/texts/<Name>.h), so that a new text recompiles only the sources that use it.",
        "#pragma once",
        "",
    ]
    for i, _ in sorted(entries, key=lambda e: names[e[0]]):
        lines.append(f'#include "core/texts/{names[i]}.h"')
    lines.append("")
    write_if_changed(out, "\n".join(lines))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
