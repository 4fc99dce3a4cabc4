// The catalogue file checked before anything reads it: the kinds of damage a catalogue meets (an
// emptied file, half a file, bytes of something else, damaged pages, another program's database)
// are each named for what they are; a whole catalogue, and one a killed writer left with its
// journal, pass.

#include "CatalogueTestSupport.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Language.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace fs = std::filesystem;

// The file's own names, apart from the other tests compiled with it in one unit.
namespace catalogue_file_test
{

constexpr size_t kPage = 4096;

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string junk(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

// A small catalogue of 4 KB pages: its language table, the units, unit systems and towns (a row
// each) and an items table of some hundred pages.
fs::path makeCatalogue(const fs::path& folder, bool languageTable = true)
{
    const fs::path file = folder / "CommonDb.db";
    DbConnection db;
    EXPECT_TRUE(db.Open(file.string().c_str()));
    db.ExecText(L"PRAGMA page_size = 4096");
    if (languageTable) {
        db.ExecText(L"CREATE TABLE language (id INTEGER PRIMARY KEY NOT NULL, ita TEXT, eng TEXT)");
        db.ExecText(L"INSERT INTO language VALUES (7, 'Errore', 'Error')");
    }
    db.ExecText(L"CREATE TABLE units (id INTEGER PRIMARY KEY, name TEXT, scale REAL, bias REAL)");
    db.ExecText(L"INSERT INTO units VALUES (1, 'kW', 1000, 0)");
    db.ExecText(L"CREATE TABLE unitsystems (id INTEGER PRIMARY KEY, name TEXT, power TEXT)");
    db.ExecText(L"INSERT INTO unitsystems VALUES (1, 'SI', 'kW')");
    db.ExecText(L"CREATE TABLE towns (id INTEGER PRIMARY KEY, state TEXT, town TEXT)");
    db.ExecText(L"INSERT INTO towns VALUES (1, 'Italia', 'Aosta')");
    db.ExecText(L"CREATE TABLE objects (objid INTEGER, name TEXT, value TEXT)");
    db.ExecText(L"CREATE INDEX objects_name ON objects (name)");
    db.ExecText(L"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                L"INSERT INTO objects SELECT i, 'NAME' || i, printf('%.100c', 'x') FROM n");
    db.Close();
    return file;
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> damage;
    CatalogueFault::Kind kind;
    bool byHeader; // found from the file's header, before it is opened
};

class DamagedCatalogue : public ::testing::TestWithParam<Damage>
{
  protected:
    cattest::TempFolder folder;
};

TEST_P(DamagedCatalogue, IsNamedForWhatIsWrongWithIt)
{
    const fs::path file = makeCatalogue(folder.path());
    const size_t whole = fs::file_size(file);
    ASSERT_EQ(whole % kPage, 0u);
    GetParam().damage(file);
    const std::string damaged = readBytes(file);

    CatalogueFault fault = CheckCatalogueHeader(file.string());
    if (GetParam().byHeader) {
        EXPECT_EQ(fault.kind, GetParam().kind);
        if (fault.kind == CatalogueFault::CutShort) {
            // The header declares the pages the whole file had.
            EXPECT_EQ(fault.size, whole / 2);
            EXPECT_EQ(fault.declared, whole);
        }
    } else {
        EXPECT_EQ(fault.kind, CatalogueFault::None);
        BatchMode = true; // read-only, as an unattended run opens it
        DbConnection db;
        ASSERT_TRUE(db.Open(file.string().c_str()));
        EXPECT_TRUE(CheckCatalogueIntegrity(db, fault));
        EXPECT_EQ(fault.kind, GetParam().kind);
        db.Close();
    }
    EXPECT_EQ(DescribeCatalogueFault(fault, false).empty(), GetParam().kind == CatalogueFault::None);
    // Looked at, not changed.
    EXPECT_EQ(readBytes(file), damaged);
}

const Damage kDamages[] = {
    {"Emptied", [](const fs::path& f) { writeBytes(f, ""); }, CatalogueFault::Empty, true},
    {"HalfAFile", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, CatalogueFault::CutShort,
     true},
    {"RandomBytes", [](const fs::path& f) { writeBytes(f, junk(fs::file_size(f), 1)); },
     CatalogueFault::NotADatabase, true},
    {"FewerBytesThanAHeader", [](const fs::path& f) { writeBytes(f, "SQLite format 3"); },
     CatalogueFault::NotADatabase, true},
    // SQLite's first 16 bytes, then a page size of 1000 (no power of two).
    {"PageSizeNoDatabaseHas",
     [](const fs::path& f) {
         std::string bytes = readBytes(f);
         bytes[16] = '\x03';
         bytes[17] = '\xe8';
         writeBytes(f, bytes);
     },
     CatalogueFault::NotADatabase, true},
    // Pages 3 to 30 overwritten (a disk's bad sectors, a copy gone wrong): the header is whole.
    {"DamagedPages",
     [](const fs::path& f) {
         std::string bytes = readBytes(f);
         bytes.replace(2 * kPage, 28 * kPage, junk(28 * kPage, 2));
         writeBytes(f, bytes);
     },
     CatalogueFault::Damaged, false},
    {"PagesOfZeros",
     [](const fs::path& f) {
         std::string bytes = readBytes(f);
         bytes.replace(2 * kPage, 28 * kPage, std::string(28 * kPage, '\0'));
         writeBytes(f, bytes);
     },
     CatalogueFault::Damaged, false},
    {"AnotherProgramsDatabase",
     [](const fs::path& f) {
         fs::remove(f);
         makeCatalogue(f.parent_path(), false);
     },
     CatalogueFault::NotACatalogue, false},
    // The items table dropped (an SQLite tool's DROP TABLE): the rest is whole.
    {"ItemsTableDropped",
     [](const fs::path& f) {
         DbConnection db;
         ASSERT_TRUE(db.OpenWritable(f.string().c_str()));
         ASSERT_TRUE(db.ExecText(L"DROP TABLE objects"));
     },
     CatalogueFault::MissingTable, false},
    {"Whole", [](const fs::path&) {}, CatalogueFault::None, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedCatalogue, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Each table every run reads, dropped from a catalogue otherwise whole, is named, by the whole check
// and by the check of a file known whole (a table of another name dropped is no fault); the same
// table named in upper case is the table. A catalogue with a re-import's ledger has its tables set
// aside for the start to put back: none is missing then.
TEST(CatalogueTables, TheTableDroppedIsNamed)
{
    struct Row {
        const wchar_t* drop;  // the statement run on the whole catalogue
        const wchar_t* named; // the table the fault names, "" for none
    };
    const Row rows[] = {
        {L"DROP TABLE objects", L"objects"},
        {L"DROP TABLE units", L"units"},
        {L"DROP TABLE unitsystems", L"unitsystems"},
        {L"DROP TABLE towns", L"towns"},
        {L"DROP TABLE towns; DROP TABLE objects", L"towns"},
        {L"ALTER TABLE objects RENAME TO OBJECTS_X; ALTER TABLE OBJECTS_X RENAME TO OBJECTS", L""},
        {L"CREATE TABLE catalog (objid INTEGER); DROP TABLE catalog", L""},
        {L"ALTER TABLE objects RENAME TO reimport_old_objects; CREATE TABLE reimport_ledger (tbl TEXT)", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.drop));
        cattest::TempFolder folder;
        const fs::path file = makeCatalogue(folder.path());
        {
            DbConnection db;
            ASSERT_TRUE(db.OpenWritable(file.string().c_str()));
            ASSERT_TRUE(db.ExecText(row.drop));
        }
        for (const bool knownWhole : {false, true}) {
            DbConnection db;
            ASSERT_TRUE(db.OpenWritable(file.string().c_str()));
            CatalogueFault fault;
            EXPECT_TRUE(CheckCatalogueIntegrity(db, fault, knownWhole));
            EXPECT_EQ(fault.kind, *row.named ? CatalogueFault::MissingTable : CatalogueFault::None);
            EXPECT_EQ(fault.detail, row.named);
        }
    }
}

// The refusal of a catalogue without its items table names the file and the table, in English for
// standard error and the log and in the program's language for a window (text 31955).
TEST(CatalogueRefusal, NamesTheTableMissing)
{
    CatalogueFault missing;
    missing.kind = CatalogueFault::MissingTable;
    missing.detail = L"objects";
    const std::wstring english = DescribeCatalogueRefusal(L"/p/Data/CommonDb.db", missing, L"/p/Data", L"", false, false);
    EXPECT_EQ(english.rfind(L"The catalogue /p/Data/CommonDb.db cannot be used: the table 'objects' that the program "
                            L"reads is missing from it. To get it back, delete it",
                            0),
              0u)
        << WideToUtf8(english);
    const std::vector<std::wstring> texts = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(texts.size(), 31956));
    LanguageStrings()[31940] = L"Il catalogo %s non si può usare: %s.";
    LanguageStrings()[31955] = L"vi manca la tabella «%s», che il programma legge";
    EXPECT_EQ(DescribeCatalogueFault(missing, true), L"vi manca la tabella «objects», che il programma legge");
    const std::wstring italian = DescribeCatalogueRefusal(L"/p/Data/CommonDb.db", missing, L"/p/Data", L"", false, true);
    LanguageStrings() = texts;
    EXPECT_EQ(italian.rfind(L"Il catalogo /p/Data/CommonDb.db non si può usare: vi manca la tabella «objects», che il "
                            L"programma legge.\n\n",
                            0),
              0u)
        << WideToUtf8(italian);
}

// A writer killed while it shrank the file leaves a journal to roll back: the page count of the
// header is the journal's to put right, so the header alone does not call the file cut short.
TEST(CatalogueHeader, FileWithAJournalBesideItIsLeftToTheRollBack)
{
    cattest::TempFolder folder;
    const fs::path file = makeCatalogue(folder.path());
    fs::resize_file(file, fs::file_size(file) / 2);
    EXPECT_EQ(CheckCatalogueHeader(file.string()).kind, CatalogueFault::CutShort);
    writeBytes(file.string() + "-journal", junk(kPage, 3));
    EXPECT_EQ(CheckCatalogueHeader(file.string()).kind, CatalogueFault::None);
}

// A catalogue that passed the whole check is known again by its stamp while it is the same file;
// any write to it, a damage of the same size included, and a journal beside it make it a file to
// check again. A mark of another file, or a missing or cut mark, knows nothing.
TEST(CatalogueKnownWhole, OnlyWhileTheFileIsTheOneThatPassed)
{
    cattest::TempFolder folder;
    const fs::path file = makeCatalogue(folder.path());
    const std::string mark = (folder.path() / "CommonDb.checked").string();
    const std::string stamp = CatalogueFileStamp(file.string());
    ASSERT_FALSE(stamp.empty());
    EXPECT_EQ(CatalogueFileStamp(file.string()), stamp);
    EXPECT_FALSE(CatalogueKnownWhole(mark, stamp)); // no mark yet
    RememberCatalogueWhole(mark, stamp);
    EXPECT_TRUE(CatalogueKnownWhole(mark, stamp));
    EXPECT_FALSE(CatalogueKnownWhole(mark, ""));
    {
        // The known file's pages are not read again; its language table still is.
        const bool batch = BatchMode;
        BatchMode = true; // read-only, as an unattended run opens it
        DbConnection db;
        const bool opened = db.Open(file.string().c_str());
        BatchMode = batch;
        ASSERT_TRUE(opened);
        CatalogueFault fault;
        EXPECT_TRUE(CheckCatalogueIntegrity(db, fault, true));
        EXPECT_EQ(fault.kind, CatalogueFault::None);
    }
    // Pages overwritten in place: the same size, the same header.
    std::string bytes = readBytes(file);
    bytes.replace(20 * kPage, 30 * kPage, junk(30 * kPage, 11));
    writeBytes(file, bytes);
    ASSERT_EQ(fs::file_size(file), bytes.size());
    const std::string damaged = CatalogueFileStamp(file.string());
    EXPECT_NE(damaged, stamp);
    EXPECT_FALSE(CatalogueKnownWhole(mark, damaged));
    // A mark cut short, or of another file.
    writeBytes(mark, stamp.substr(0, stamp.size() / 2));
    EXPECT_FALSE(CatalogueKnownWhole(mark, stamp));
    const fs::path other = folder.path() / "other";
    fs::create_directories(other);
    RememberCatalogueWhole(mark, CatalogueFileStamp(makeCatalogue(other).string()));
    EXPECT_FALSE(CatalogueKnownWhole(mark, damaged));
    // A journal beside the file: its pages are the roll-back's, no stamp.
    writeBytes(file.string() + "-journal", junk(kPage, 5));
    EXPECT_EQ(CatalogueFileStamp(file.string()), "");
}

// The refusal says what is wrong and how to get the catalogue back, for a program folder the
// program writes (delete it: the next start builds it from the workbooks; the backup when there
// is one) and for an installed one (install again, or tovra-catalogue).
TEST(CatalogueRefusal, SaysHowToGetTheCatalogueBack)
{
    CatalogueFault cut;
    cut.kind = CatalogueFault::CutShort;
    cut.size = 1699840;
    cut.declared = 3399680;
    EXPECT_EQ(DescribeCatalogueRefusal(L"/p/Data/CommonDb.db", cut, L"/p/Data", L"", false, false),
              L"The catalogue /p/Data/CommonDb.db cannot be used: the file is cut short: it holds 1699840 of the "
              L"3399680 bytes it declares. To get it back, delete it: the next start of the window program builds it "
              L"again from the workbooks of /p/Data (and tovra-catalogue /p/Data builds it without a window).");
    CatalogueFault damaged;
    damaged.kind = CatalogueFault::Damaged;
    damaged.detail = L"database disk image is malformed";
    const std::wstring withBackup =
        DescribeCatalogueRefusal(L"/p/Data/CommonDb.db", damaged, L"/p/Data", L"/p/Data/CommonDb.bak", false, false);
    EXPECT_NE(withBackup.find(L"its integrity check finds damaged pages (database disk image is malformed)."),
              std::wstring::npos);
    EXPECT_NE(withBackup.find(L"Or put back in its place the copy /p/Data/CommonDb.bak"), std::wstring::npos);
    const std::wstring installed =
        DescribeCatalogueRefusal(L"/opt/t/Data/CommonDb.db", damaged, L"/opt/t/Data", L"", true, false);
    EXPECT_NE(installed.find(L"To get it back, install the program again, or build it again with tovra-catalogue "
                             L"/opt/t/Data."),
              std::wstring::npos);
    EXPECT_EQ(installed.find(L"delete it"), std::wstring::npos);
}

// The catalogue holds the language texts: a start that cannot read it takes them from the
// workbook the catalogue is built from, in the language of the settings.
TEST(LanguageWorkbook, GivesTheTextsOfTheLanguageWhenTheCatalogueCannot)
{
    cattest::TempFolder folder;
    const fs::path workbook = folder.path() / "DbLanguages.xml";
    writeBytes(workbook, "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Lingue\"><Table>"
                         "<Row><Cell><Data ss:Type=\"String\">ID</Data></Cell><Cell><Data ss:Type=\"String\">ita</Data>"
                         "</Cell><Cell><Data ss:Type=\"String\">eng</Data></Cell></Row>"
                         "<Row><Cell><Data ss:Type=\"Number\">7</Data></Cell><Cell><Data ss:Type=\"String\">Errore</Data>"
                         "</Cell><Cell><Data ss:Type=\"String\">Error</Data></Cell></Row>"
                         "<Row><Cell><Data ss:Type=\"Number\">31945</Data></Cell><Cell><Data ss:Type=\"String\">riga\\nsotto"
                         "</Data></Cell><Cell><Data ss:Type=\"String\">line\\nbelow</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>\n");
    ASSERT_TRUE(LoadLanguageFromWorkbook(workbook.wstring(), L"ITA"));
    EXPECT_EQ(LanguageStrings()[7], L"Errore");
    EXPECT_EQ(LanguageStrings()[31945], L"riga\nsotto");
    ASSERT_TRUE(LoadLanguageFromWorkbook(workbook.wstring(), L"eng"));
    EXPECT_EQ(LanguageStrings()[7], L"Error");
    // A language the workbook lacks leaves the texts as they were.
    EXPECT_FALSE(LoadLanguageFromWorkbook(workbook.wstring(), L"FRA"));
    EXPECT_EQ(LanguageStrings()[7], L"Error");
    EXPECT_FALSE(LoadLanguageFromWorkbook((folder.path() / "absent.xml").wstring(), L"ITA"));
}

} // namespace catalogue_file_test
