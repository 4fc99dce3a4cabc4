#!/usr/bin/env python3
"""The headers of the language texts and the sources' includes of them: a text added to the
workbook writes its own header and leaves every other header as it was (its time too, so nothing
that includes them recompiles); an edited translation writes nothing; a text taken out loses its
header; and a source includes the headers of the texts it names, and of no other."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"
OLD = 1_000_000_000  # a time long past, given to the headers to see whether they are written again


def workbook(rows):
    """A language workbook of (id, Italian, English) rows, as Data/DbLanguages.xml is written."""
    cells = lambda values: "".join(
        f'<Cell><Data ss:Type="{"Number" if isinstance(v, int) else "String"}">{v}</Data></Cell>' for v in values)
    body = "".join(f"<Row>{cells(r)}</Row>\n" for r in [("ID", "ita", "eng")] + rows)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n'
            f'<Worksheet ss:Name="Lingue"><Table>\n{body}</Table></Worksheet></Workbook>\n')


class TextHeaders(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        self.book = self.root / "DbLanguages.xml"
        self.out = self.root / "generated/core/TextIds.h"
        self.texts = self.out.parent / "texts"

    def tearDown(self):
        self.folder.cleanup()

    def generate(self, rows):
        self.book.write_text(workbook(rows), encoding="utf-8")
        subprocess.run([sys.executable, str(SCRIPTS / "generate-text-ids.py"), str(self.book), str(self.out)],
                       check=True)
        for header in list(self.texts.glob("*.h")) + [self.out]:
            os.utime(header, (OLD, OLD))

    def written_again(self):
        return sorted(h.name for h in list(self.texts.glob("*.h")) + [self.out] if h.stat().st_mtime != OLD)

    def test_a_new_text_writes_its_header_and_the_list_only(self):
        self.generate([(1, "Apri", "Open"), (2, "Salva", "Save")])
        self.assertEqual(sorted(h.name for h in self.texts.glob("*.h")), ["Open.h", "Save.h"])
        self.assertIn("inline constexpr int Save = 2;", (self.texts / "Save.h").read_text(encoding="utf-8"))
        self.book.write_text(workbook([(1, "Apri", "Open"), (2, "Salva", "Save"), (3, "Chiudi", "Close")]),
                             encoding="utf-8")
        subprocess.run([sys.executable, str(SCRIPTS / "generate-text-ids.py"), str(self.book), str(self.out)],
                       check=True)
        self.assertEqual(self.written_again(), ["Close.h", "TextIds.h"])
        self.assertIn('#include "core/texts/Close.h"', self.out.read_text(encoding="utf-8"))

    def test_an_edited_translation_writes_nothing_and_a_text_taken_out_loses_its_header(self):
        self.generate([(1, "Apri", "Open"), (2, "Salva", "Save")])
        self.book.write_text(workbook([(1, "Apri il file", "Open"), (2, "Salva", "Save")]), encoding="utf-8")
        subprocess.run([sys.executable, str(SCRIPTS / "generate-text-ids.py"), str(self.book), str(self.out)],
                       check=True)
        self.assertEqual(self.written_again(), [])
        self.book.write_text(workbook([(1, "Apri", "Open")]), encoding="utf-8")
        subprocess.run([sys.executable, str(SCRIPTS / "generate-text-ids.py"), str(self.book), str(self.out)],
                       check=True)
        self.assertEqual(sorted(h.name for h in self.texts.glob("*.h")), ["Open.h"])

    def test_a_source_includes_the_headers_of_the_texts_it_names(self):
        self.generate([(1, "Apri", "Open"), (2, "Salva", "Save"), (3, "Chiudi", "Close")])
        tree = self.root / "tree"
        source = tree / "ui/Frame.cpp"
        source.parent.mkdir(parents=True)
        source.write_text('#include "ui/Frame.h"\n\n#include "core/Strings.h"\n#include "core/TextIds.h"\n'
                          '#include "core/Vars.h"\n#include "document/Doc.h"\n\n'
                          '// txt::Missing is no text; the caption is txt::Save\n'
                          'int a = txt::Save, b = txt::Open;\n', encoding="utf-8")
        check = [sys.executable, str(SCRIPTS / "include-text-headers.py"), "--check", str(self.texts), str(tree)]
        self.assertEqual(subprocess.run(check, capture_output=True).returncode, 1)
        subprocess.run(check[:2] + check[3:], check=True, capture_output=True)
        self.assertEqual(source.read_text(encoding="utf-8").split("\n")[:8],
                         ['#include "ui/Frame.h"', '', '#include "core/Strings.h"', '#include "core/Vars.h"',
                          '#include "core/texts/Open.h"', '#include "core/texts/Save.h"', '#include "document/Doc.h"',
                          ''])
        self.assertEqual(subprocess.run(check, capture_output=True).returncode, 0)
        # A text no longer named loses its include.
        source.write_text(source.read_text(encoding="utf-8").replace(", b = txt::Open", ""), encoding="utf-8")
        self.assertEqual(subprocess.run(check, capture_output=True).returncode, 1)
        subprocess.run(check[:2] + check[3:], check=True, capture_output=True)
        self.assertNotIn("Open.h", source.read_text(encoding="utf-8"))


if __name__ == "__main__":
    unittest.main()
