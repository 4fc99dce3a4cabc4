#!/usr/bin/env python3
"""The process-wide state check's reading of the compiler's names and of the declarations they
point at: which function a static belongs to, and which objects are constants."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_process_state as check  # noqa: E402


class SplitName(unittest.TestCase):
    CASES = [
        ('Disciplines()::disciplines', ('Disciplines', 'disciplines')),
        ('(anonymous namespace)::g_ui', ('', 'g_ui')),
        ('platform::(anonymous namespace)::g_instanceFd', ('', 'g_instanceFd')),
        ('AmbientWhite', ('', 'AmbientWhite')),
        ('FlueCheckKeys[abi:cxx11]()::keys', ('FlueCheckKeys', 'keys')),
        ('GridTable::Text[abi:cxx11](int, int) const::empty', ('Text', 'empty')),
        ('FindPhysicalFault(std::function<std::wstring (wchar_t const*)> const&)::lastGroup',
         ('FindPhysicalFault', 'lastGroup')),
        ('CatalogueReadScope::~CatalogueReadScope()::putAside', ('~CatalogueReadScope', 'putAside')),
        ('quoteui::(anonymous namespace)::sheetLibrary()::once', ('sheetLibrary', 'once')),
        ('Cache<int>::Get<Vars>(int)::kept', ('Get', 'kept')),
    ]

    def test_cases(self):
        for name, expected in self.CASES:
            with self.subTest(name=name):
                self.assertEqual(check.split_name(name), expected)


class IsConstant(unittest.TestCase):
    CASES = [
        ('static const std::vector<std::wstring> names =', 'names', True),
        ('static const wchar_t* words[] =', 'words', False),  # the pointers change
        ('static const wchar_t* const words[] =', 'words', True),
        ('static std::map<const Foo*, int> cache;', 'cache', False),
        ('static DAE* const dae =', 'dae', True),
        ('thread_local std::wstring lastGroup, upperGroup;', 'upperGroup', False),
        ('static std::function<void(const X&)> hook;', 'hook', False),
        ('constexpr int kLimit = 3;', 'kLimit', True),
        ('static constinit int count = 0;', 'count', False),  # initialised when compiled, yet changes
        ('const wxColour kEven(', 'kEven', True),
    ]

    def test_cases(self):
        for declaration, var, expected in self.CASES:
            with self.subTest(declaration=declaration):
                self.assertEqual(check.is_constant(declaration, var), expected)


class Declaration(unittest.TestCase):
    SOURCE = '''namespace
{
std::function<void(const Visit& visit)> SumMap;
int g_count = 0; // static in a comment: static int fake;
}

XmlNode* AddChild(XmlNode* parent)
{
    thread_local std::string utf8Name, utf8Text;
    return nullptr;
}

const char* Word()
{
    static const char* word = "static int inText;";
    return word;
}
'''

    def test_found_in_its_file(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / 'core').mkdir()
            (root / 'core' / 'A.cpp').write_text(self.SOURCE)
            (root / 'core' / 'B.cpp').write_text('void Other()\n{\n    static int utf8Text;\n}\n')
            sources = check.Sources(root)
            files = ['core/B.cpp', 'core/A.cpp']
            for function, var, file in [('', 'SumMap', 'core/A.cpp'), ('', 'g_count', 'core/A.cpp'),
                                        ('AddChild', 'utf8Text', 'core/A.cpp'), ('Word', 'word', 'core/A.cpp'),
                                        ('Other', 'utf8Text', 'core/B.cpp'), ('AddChild', 'fake', None),
                                        ('Word', 'inText', None)]:
                with self.subTest(var=var, function=function):
                    self.assertEqual(sources.declaration(files, function, var)[0], file)


class Described(unittest.TestCase):
    """A variable is described by one entry that names its file and the variable itself: a file
    named for one variable describes no other of the file."""
    RULES = """## Process-wide state

Intro naming catalogue/Other.cpp and nothing else.

| slot | declared in |
|---|---|
| the hook (`OpenHook()`) | calc/Hooks.h |

- Kinds:
  - an import's errors (`importErrors()`), catalogue/SpreadsheetReader.cpp;
  - the sheet library (`sheetLibrary()`: `library`, `once`, ui/quote/Sheet.cpp);
  - the flags `BatchMode` and `Owner::count`, core/Globals.h.
"""
    # (file, function, variable, statics the function keeps, headers of the function) -> described
    CASES = [
        (('catalogue/SpreadsheetReader.cpp', 'importErrors', 'lines', 1, ()), True),
        # The fault this counts: a second static of a file already named, reached through another
        # function, is not described by the file's name.
        (('catalogue/SpreadsheetReader.cpp', 'firstRefusalForUser', 'text', 1, ()), False),
        (('ui/quote/Sheet.cpp', 'sheetLibrary', 'library', 3, ()), True),
        (('ui/quote/Sheet.cpp', 'sheetLibrary', 'once', 3, ()), True),
        # The function keeps three and the entry names two of them.
        (('ui/quote/Sheet.cpp', 'sheetLibrary', 'loaded', 3, ()), False),
        (('core/Globals.cpp', '', 'BatchMode', 0, ()), True),
        (('core/Globals.cpp', '', 'count', 0, ()), True),
        (('core/Globals.cpp', '', 'LogMuted', 0, ()), False),
        # A function's static defined beside the header that declares the function.
        (('calc/HooksImpl.cpp', 'OpenHook', 'hook', 1, ('calc/Hooks.h',)), True),
        (('calc/HooksImpl.cpp', 'OpenHook', 'hook', 1, ()), False),
        # Named in an entry that does not name its file.
        (('calc/Other.cpp', 'importErrors', 'lines', 1, ()), False),
        (('catalogue/Other.cpp', '', 'BatchMode', 0, ()), False),
    ]

    def test_cases(self):
        entries = check.entries(self.RULES)
        for (file, function, var, statics, headers), expected in self.CASES:
            with self.subTest(file=file, function=function, var=var):
                self.assertEqual(check.described(entries, file, function, var, statics, headers), expected)

    def test_entries_are_rows_items_and_paragraphs(self):
        entries = check.entries(self.RULES)
        self.assertIn('| the hook (`OpenHook()`) | calc/Hooks.h |', entries)
        self.assertIn('  - the flags `BatchMode` and `Owner::count`, core/Globals.h.', entries)
        self.assertEqual(len([e for e in entries if e.lstrip().startswith('- ')]), 4)


if __name__ == '__main__':
    unittest.main()
