/*
 * Checks how the texts of a `language` table get from the database into the process-wide table
 * behind LanguageStrings(), and how GetLanguageString and TranslateText read them from there. The
 * database tests create a table with SQL, call LoadLanguage with a column name, then compare the
 * texts, the table's size and the lines added to the log. A load writes over what the string table
 * already holds, so tests clear or preset it before loading. Reading on demand is judged against a
 * whole reading of the same rows, and its results are final only once the connection has been
 * closed.
 */
#include "CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Language.h"
#include "core/ListText.h"

#include <gtest/gtest.h>
#include <sstream>
#include <utility>

namespace
{

// Gives each test an empty string table and an empty `language` table whose ids are TEXT, so
// malformed ids can be stored just as written.
class LanguageTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The string table outlives a test and a load keeps entries it has no row for, so
        // leftovers would change the sizes and texts expected here.
        LanguageStrings().clear();
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE language (id TEXT, ITA TEXT, ENG TEXT)"));
    }
    // A failed ASSERT in this helper returns from the helper only: the test is marked as failed
    // but carries on with its next line.
    void addRow(const std::wstring& id, const std::wstring& ita, const std::wstring& eng)
    {
        ASSERT_TRUE(db().ExecBound(L"INSERT INTO language VALUES (?,?,?)", {id, ita, eng}));
    }
    CommonDb& cdb() { return TheCommonDb(); }
};

TEST_F(LanguageTest, SparseIdsGrowTheTableToTheLargestId)
{
    addRow(L"1", L"uno", L"one");
    addRow(L"5", L"cinque", L"five");
    addRow(L"2000", L"duemila", L"two thousand");
    ASSERT_TRUE(cdb().LoadLanguage(L"ITA"));
    // The size is the largest id plus one, since ids index the table directly and 0 counts as a
    // slot.
    EXPECT_EQ(LanguageStrings().size(), 2001u);
    EXPECT_EQ(GetLanguageString(1), L"uno");
    // An id in a gap gives an empty text, while 2001, the first id past the end, gives the
    // placeholder message.
    EXPECT_EQ(GetLanguageString(3), L"");
    EXPECT_EQ(GetLanguageString(2000), L"duemila");
    EXPECT_EQ(GetLanguageString(2001), L"No language is available (String ID:2001).");
}

TEST_F(LanguageTest, EscapesBecomeLineBreaksAndTabs)
{
    // The doubled backslash stores two characters, a backslash and an n, which loading turns into
    // one line break. Row 3 holds a real line break and must come through unchanged.
    addRow(L"1", L"riga 1\\nriga 2", L"");
    addRow(L"2", L"a\\tb", L"");
    addRow(L"3", L"vera\ninterruzione", L"");
    ASSERT_TRUE(cdb().LoadLanguage(L"ITA"));
    EXPECT_EQ(GetLanguageString(1), L"riga 1\nriga 2");
    EXPECT_EQ(GetLanguageString(2), L"a\tb");
    EXPECT_EQ(GetLanguageString(3), L"vera\ninterruzione");
}

TEST_F(LanguageTest, SecondLanguageKeepsTextsItLacks)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE extra (x)"));
    addRow(L"1", L"uno", L"one");
    addRow(L"2", L"due", L"");
    ASSERT_TRUE(cdb().LoadLanguage(L"ita")); // column names match without regard to case
    // With row 2 gone, the second load meets no row at all for that id, so the Italian text stays;
    // this does not cover a row whose ENG text is empty.
    ASSERT_TRUE(db().ExecText(L"DELETE FROM language WHERE id='2'"));
    ASSERT_TRUE(cdb().LoadLanguage(L"ENG"));
    EXPECT_EQ(GetLanguageString(1), L"one");
    EXPECT_EQ(GetLanguageString(2), L"due");
}

TEST_F(LanguageTest, NegativeOrMalformedIdsAreSkippedWithALogLine)
{
    addRow(L"-3", L"negativo", L"");
    addRow(L"abc", L"senza numero", L"");
    // This id is larger than an int can hold, and it must be skipped rather than wrapped or cut
    // down to some other index.
    addRow(L"99999999999", L"enorme", L"");
    addRow(L"845abc", L"ottocento", L"");
    addRow(L"7", L"sette", L"");
    ASSERT_TRUE(cdb().LoadLanguage(L"ITA"));
    // 845 plus one: '845abc' counts by its leading digits, and the skipped rows add nothing to the
    // size.
    EXPECT_EQ(LanguageStrings().size(), 846u);
    EXPECT_EQ(GetLanguageString(845), L"ottocento");
    EXPECT_EQ(GetLanguageString(7), L"sette");
    const std::string log = folder.log();
    EXPECT_NE(log.find("WARNING - CommonDb::LoadLanguage - row with id '-3' skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("row with id 'abc' skipped"), std::string::npos);
    EXPECT_NE(log.find("row with id '99999999999' skipped"), std::string::npos);
}

// A catalogue built by the program stores the ids as numbers: each is read as the digits SQLite
// writes for it, so the same rows are taken and skipped as when they are texts.
TEST_F(LanguageTest, IdsStoredAsNumbersAreReadAsTheirDigits)
{
    // An INTEGER column in SQLite still keeps 7.5 as a real number and '20x' as text, so one table
    // can hold numbers and texts as ids.
    ASSERT_TRUE(db().ExecText(L"DROP TABLE language"));
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE language (id INTEGER, ITA TEXT)"));
    ASSERT_TRUE(db().ExecText(L"INSERT INTO language VALUES (12, 'dodici'), (-4, 'negativo'), (99999999999, 'enorme'), "
                              L"(1000001, 'oltre'), (7.5, 'sette e mezzo'), ('20x', 'venti'), (0, 'zero'), "
                              L"(1000000, 'l''ultimo\\ncon a capo')"));
    ASSERT_TRUE(cdb().LoadLanguage(L"ITA"));
    // Ids 0 to 1000000 are accepted, which makes 1000001 entries; id 1000001 is the first one
    // skipped for being too large.
    EXPECT_EQ(LanguageStrings().size(), 1000001u);
    EXPECT_EQ(GetLanguageString(0), L"zero");
    EXPECT_EQ(GetLanguageString(12), L"dodici");
    EXPECT_EQ(GetLanguageString(7), L"sette e mezzo");
    EXPECT_EQ(GetLanguageString(20), L"venti");
    EXPECT_EQ(GetLanguageString(1000000), L"l'ultimo\ncon a capo");
    const std::string log = folder.log();
    for (const char* id : {"'-4'", "'99999999999'", "'1000001'"})
        EXPECT_NE(log.find(std::string("row with id ") + id + " skipped"), std::string::npos) << id << log;
}

TEST_F(LanguageTest, UnknownOrHostileColumnFailsAndLeavesEverythingAsItWas)
{
    addRow(L"1", L"uno", L"one");
    // Row 1 holds 'uno', so a load that wrote anything before failing would replace 'keep' and
    // show up in the final comparison.
    LanguageStrings() = {L"zero", L"keep"};
    // The three codes are a column that does not exist, a text that would drop the table if run as
    // SQL, and `id`, which exists but is not accepted as a language.
    for (const wchar_t* code : {L"DEU", L"ITA FROM language; DROP TABLE language; --", L"id"}) {
        EXPECT_FALSE(cdb().LoadLanguage(code)) << WideToUtf8(code);
        EXPECT_NE(folder.log().find("ERROR CommonDb::LoadLanguage - Exec(SELECT id," + WideToUtf8(code) +
                                    " FROM language) : "),
                  std::string::npos);
    }
    EXPECT_EQ(LanguageStrings(), (std::vector<std::wstring>{L"zero", L"keep"}));
    EXPECT_TRUE(db().TableExists(L"language"));
}

TEST_F(LanguageTest, MissingTableFails)
{
    ASSERT_TRUE(db().ExecText(L"DROP TABLE language"));
    EXPECT_FALSE(cdb().LoadLanguage(L"ITA"));
}

// Texts read on demand (an unattended run's start) are the texts reading the table whole gives:
// where the table allows it each is read when first asked for, the rest when the connection
// closes; any other table is read whole at once, with the same rows skipped and logged.
struct OnDemandCase {
    const char* name;
    const wchar_t* table;
    // The VALUES list alone; the test puts the INSERT in front, so each row must match the column
    // count of `table`.
    const wchar_t* rows;
    std::vector<size_t> asked; // the ids asked for before the connection closes
};

// Built on DbTest directly, because each case creates its own `language` table.
class LanguageOnDemandTest : public cattest::DbTest, public ::testing::WithParamInterface<OnDemandCase>
{
};

TEST_P(LanguageOnDemandTest, GivesTheTextsOfAWholeReading)
{
    const OnDemandCase& c = GetParam();
    ASSERT_TRUE(db().ExecText(c.table));
    ASSERT_TRUE(db().ExecText(std::wstring(L"INSERT INTO language VALUES ") + c.rows));
    // The texts of a whole reading, over what the table held before.
    const std::vector<std::wstring> before{L"zero", L"uno di prima", L"due di prima"};
    // Three entries, so index 2 exists for the write further down even in the case whose only row
    // has id 1.
    LanguageStrings() = before;
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ITA"));
    const std::vector<std::wstring> whole = LanguageStrings();
    const std::string wholeLog = folder.log();

    LanguageStrings() = before;
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita", true));
    // The rows skipped are logged again, at once, and nothing else is.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find("LoadLanguage") != std::string::npos)
                out.push_back(line);
        return out;
    };
    EXPECT_EQ(lines(folder.log().substr(wholeLog.size())), lines(wholeLog));
    // The size must be right straight after loading, before a text is asked for, because the
    // bounds check of GetLanguageString depends on it.
    EXPECT_EQ(LanguageStrings().size(), whole.size());
    // Taken before the first text is asked for, so the later comparison covers both the single
    // reads and the reading done by Close.
    const long long stops = DbResult::LastStop().count;
    for (size_t id : c.asked)
        EXPECT_EQ(GetLanguageString(static_cast<int>(id)),
                  id < whole.size() ? whole[id] : L"No language is available (String ID:" + std::to_wstring(id) + L").")
            << id;
    // A text written by the program stays written; the rest are read before the connection closes.
    LanguageStrings()[2] = L"scritto";
    TheCommonDb().Close();
    std::vector<std::wstring> expected = whole;
    expected[2] = L"scritto";
    EXPECT_EQ(LanguageStrings(), expected);
    EXPECT_EQ(DbResult::LastStop().count, stops);
    ASSERT_TRUE(TheCommonDb().Open(folder.file("test.db").c_str()));
}

// In SQLite an INTEGER PRIMARY KEY column is normally the row id itself, so it holds whole numbers
// without duplicates. Keys declared with DESC, WITHOUT ROWID, INT or no type are not, which lets
// 'x', 'y', NULL or 7.5 be stored as ids. NoKey and KeyOfTwoColumns have two rows with id 3, and
// both ways of reading must settle on the same text. The case names become part of the test names,
// so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tables, LanguageOnDemandTest,
    ::testing::ValuesIn(std::vector<OnDemandCase>{
        {"IdKey", L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT, ENG TEXT)",
         L"(1, 'uno', 'one'), (4, NULL, 'four'), (7, 'riga 1\\nriga 2\\tfine', ''), (2000, 'duemila', '')",
         {0, 1, 3, 4, 7, 1999, 2000, 2001}},
        {"IdKeyNoneAsked", L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT)", L"(5, 'cinque'), (9, 'nove')",
         {}},
        {"IdKeyAskedBeyondTheLast", L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT)", L"(1, 'uno')", {1, 3}},
        {"IdKeyWithSkippedRows", L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT)",
         L"(-4, 'negativo'), (1, 'uno'), (1000001, 'oltre')", {1, 2}},
        {"TextKey", L"CREATE TABLE language (id TEXT PRIMARY KEY, ITA TEXT)", L"('1', 'uno'), ('8x', 'otto')",
         {1, 8}},
        {"NoKey", L"CREATE TABLE language (id INTEGER, ITA TEXT)", L"(3, 'tre'), (3, 'tre ancora'), (6, 'sei')",
         {3, 6}},
        {"KeyOfTwoColumns", L"CREATE TABLE language (id INTEGER, ITA TEXT, PRIMARY KEY (id, ITA))",
         L"(3, 'tre'), (3, 'altro tre')", {3}},
        {"IdKeyDescending", L"CREATE TABLE language (id INTEGER PRIMARY KEY DESC, ITA TEXT)",
         L"(5, 'cinque'), ('x', 'ics')", {5}},
        {"IdKeyWithoutRowIds", L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT) WITHOUT ROWID",
         L"(3, 'tre'), ('y', 'ipsilon')", {3}},
        {"UpperCaseNameWithoutRowIds", L"CREATE TABLE LANGUAGE (id INTEGER PRIMARY KEY, ITA TEXT) WITHOUT ROWID",
         L"(3, 'tre'), (4, 'quattro')", {3, 4}},
        {"IntKeyWithANullId", L"CREATE TABLE language (id INT PRIMARY KEY, ITA TEXT)",
         L"(NULL, 'nessuno'), (4, 'quattro')", {4}},
        {"IdKeyAndAUniqueText", L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT UNIQUE)",
         L"(1, 'uno'), (2, 'due')", {1, 2}},
        {"RealIds", L"CREATE TABLE language (id PRIMARY KEY, ITA TEXT)", L"(7.5, 'sette e mezzo'), (2, 'due')", {2, 7}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A table read on demand that can no longer be read (gone since it was opened) is logged as a
// whole reading's failure is, once, whether a text asked for or the rest read as the connection
// closes finds it gone; the texts not read stay empty, those read before stay.
class LanguageGoneTest : public cattest::DbTest
{
};

TEST_F(LanguageGoneTest, IsLoggedOnceAndLeavesTheTextsNotReadEmpty)
{
    // Stops before the database's own error text, so the match does not depend on its wording.
    const std::string failure = "ERROR CommonDb::LoadLanguage - Exec(SELECT id,ITA FROM language) : ";
    for (const bool askAfterItWent : {true, false}) {
        SCOPED_TRACE(askAfterItWent ? "a text asked for after the table went" : "none asked for after");
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE language (id INTEGER PRIMARY KEY, ITA TEXT)"));
        ASSERT_TRUE(db().ExecText(L"INSERT INTO language VALUES (1, 'uno'), (2, 'due'), (3, 'tre')"));
        LanguageStrings().clear();
        const size_t logBefore = folder.log().size();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ITA", true));
        // Reads id 1 while the table still exists. Ids 2 and 3 are expected to be empty at the
        // end, so this must not fetch them as well.
        EXPECT_EQ(std::as_const(LanguageStrings())[1], L"uno");
        ASSERT_TRUE(db().ExecText(L"DROP TABLE language"));
        if (askAfterItWent) {
            EXPECT_EQ(std::as_const(LanguageStrings())[2], L"");
        }
        // In the first pass the failure is already logged and Close must not log it again; in the
        // second, Close is the first to find the table gone.
        TheCommonDb().Close();
        const std::string log = folder.log().substr(logBefore);
        const size_t first = log.find(failure);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(failure, first + 1), std::string::npos) << log;
        EXPECT_EQ(LanguageStrings(), (std::vector<std::wstring>{L"", L"uno", L"", L""}));
        // The next pass creates the table again, which needs an open connection.
        ASSERT_TRUE(TheCommonDb().Open(folder.file("test.db").c_str()));
    }
}

struct IdCase {
    const char* name;
    std::wstring text;
    int leading;
};

class LeadingIntTest : public ::testing::TestWithParam<IdCase>
{
};

// Reading skips leading blanks, takes a sign and stops at the first character that is not a digit,
// so '-7x' gives -7. A result of 0 may also mean there was no number, and too large a number gives
// the largest int.
TEST_P(LeadingIntTest, ReadsTheLeadingInteger)
{
    EXPECT_EQ(ReadLeadingInt(GetParam().text), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(Texts, LeadingIntTest,
                         ::testing::ValuesIn(std::vector<IdCase>{
                             {"Digits", L"845", 845},
                             {"DigitsThenBlank", L"845 ", 845},
                             {"DigitsThenLetters", L"845abc", 845},
                             {"LeadingBlanksAndSign", L"  +12", 12},
                             {"Negative", L"-7x", -7},
                             {"Letters", L"abc", 0},
                             {"Empty", L"", 0},
                             {"Huge", L"99999999999999", 2147483647},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TranslateText, HashIdsAreLookedUp)
{
    // There is no fixture here to reset the shared table, so the test copies it and puts it back
    // at the end; EXPECT does not leave the test early, so a failed check still reaches that line.
    auto saved = LanguageStrings();
    LanguageStrings() = {L"testo zero", L"", L"", L"tre"};
    EXPECT_EQ(TranslateText(L"#3"), L"tre");
    EXPECT_EQ(TranslateText(L"#3 e altro"), L"tre");
    // No digits follow the '#', so the id reads as 0 and the text of entry 0 comes back.
    EXPECT_EQ(TranslateText(L"#abc"), L"testo zero");
    EXPECT_EQ(TranslateText(L"#9"), L"No language is available (String ID:9).");
    // Without a '#' as the very first character the text is returned as it is, even if it is a
    // number or has a '#' further on.
    EXPECT_EQ(TranslateText(L"3"), L"3");
    EXPECT_EQ(TranslateText(L"a#3"), L"a#3");
    EXPECT_EQ(TranslateText(L""), L"");
    LanguageStrings() = saved;
}

} // namespace
