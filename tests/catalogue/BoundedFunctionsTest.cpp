#include "CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/BoundedFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

using cattest::TempFolder;

namespace
{

// The answer of one SQL expression as text ("NULL" for NULL, "error: ..." for an error), on a
// connection.
std::string answer(sqlite3* db, const std::string& sql, const std::vector<std::string>& args)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db);
    for (size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), args[i].data(), static_cast<int>(args[i].size()),
                          SQLITE_TRANSIENT);
    std::string out;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        out = text ? reinterpret_cast<const char*>(text) : "NULL";
    } else {
        out = std::string("error: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return out;
}

// SQLite's own functions on a connection of its own, against the ones every catalogue connection
// has: the expected answers come from SQLite itself.
class BoundedFunctions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_plain), SQLITE_OK);
        sqlite3_limit(m_plain, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kQueryLikePatternByteLimit);
        sqlite3_limit(m_plain, SQLITE_LIMIT_LENGTH, kQueryValueByteLimit);
        ASSERT_TRUE(m_ours.Open(m_folder.file("search.db").c_str()));
    }
    void TearDown() override { sqlite3_close(m_plain); }

    void expectSame(const std::string& sql, const std::vector<std::string>& args)
    {
        const std::string sqlite = answer(m_plain, sql, args);
        const std::string ours = answer(m_ours.db, sql, args);
        std::string shown;
        for (const std::string& a : args)
            shown += " [" + a + "]";
        EXPECT_EQ(ours, sqlite) << sql << shown;
    }

    TempFolder m_folder;
    sqlite3* m_plain = nullptr;
    DbConnection m_ours;
};

struct PatternCase {
    const char* pattern;
    const char* text;
};

// The corners of the matching: runs of wildcards, a wildcard before a set or an escape, sets with
// ranges, '^' and ']' first, ASCII case, multi-byte characters, malformed UTF-8, empty texts.
const PatternCase kPatterns[] = {
    {"", ""},
    {"", "a"},
    {"%", ""},
    {"_", ""},
    {"a%", "ABC"},
    {"%b%", "abc"},
    {"%B_", "abc"},
    {"%%_%_", "ab"},
    {"%_%_", "a"},
    {"a_c", "a\xc3\xa8" "c"},
    {"\xc3\x88%", "\xc3\xa8x"},
    {"%\xc3\xa8", "x\xc3\xa8"},
    {"%x", "\xc3\xa8\xe2\x82\xac" "x"},
    {"a%c%e", "abcde"},
    {"a%c%e", "abcdf"},
    {"*", ""},
    {"a*", "abc"},
    {"A*", "abc"},
    {"?b*", "abc"},
    {"*[bc]", "ab"},
    {"*[b-d]x", "acx"},
    {"[^a-c]*", "dog"},
    {"[^a-c]*", "cat"},
    {"[]]", "]"},
    {"[]a]", "a"},
    {"[^]]", "]"},
    {"[a-]", "-"},
    {"[-a]", "-"},
    {"[z-a]", "m"},
    {"[a", "a"},
    {"*[a", "xa"},
    {"*?*", "x"},
    {"*", "\xff\xfe"},
    {"\x80%", "\x80z"},
    {"%\xc3", "a\xc3"},
    {"[\xc3\xa8-\xc3\xac]", "\xc3\xaa"},
    {"caldaia%condensazione", "Caldaia a condensazione"},
    {"%CAMINO%", "Elemento camino DN80"},
};

class BoundedFunctionsPattern : public BoundedFunctions, public ::testing::WithParamInterface<PatternCase>
{
};

TEST_P(BoundedFunctionsPattern, AnswerAsSqliteDoes)
{
    const PatternCase& c = GetParam();
    expectSame("SELECT like(?1, ?2)", {c.pattern, c.text});
    expectSame("SELECT ?2 LIKE ?1", {c.pattern, c.text});
    expectSame("SELECT ?2 NOT LIKE ?1", {c.pattern, c.text});
    expectSame("SELECT glob(?1, ?2)", {c.pattern, c.text});
    expectSame("SELECT ?2 GLOB ?1", {c.pattern, c.text});
    for (const char* escape : {"\\", "%", "_", "a", "\xc3\xa8"})
        expectSame("SELECT like(?1, ?2, ?3)", {c.pattern, c.text, escape});
    expectSame("SELECT instr(?2, ?1)", {c.pattern, c.text});
    expectSame("SELECT instr(CAST(?2 AS BLOB), CAST(?1 AS BLOB))", {c.pattern, c.text});
    expectSame("SELECT instr(CAST(?2 AS BLOB), ?1)", {c.pattern, c.text});
    expectSame("SELECT replace(?2, ?1, 'xy'), replace(?2, ?1, ''), replace(?2, substr(?1, 1, 1), ?1)",
               {c.pattern, c.text});
    expectSame("SELECT trim(?2, ?1) || '|' || ltrim(?2, ?1) || '|' || rtrim(?2, ?1)", {c.pattern, c.text});
}

INSTANTIATE_TEST_SUITE_P(Corners, BoundedFunctionsPattern, ::testing::ValuesIn(kPatterns));

// What SQLite refuses or gives NULL for, refused and NULL the same way.
TEST_F(BoundedFunctions, ErrorsAndNullsAsSqlite)
{
    expectSame("SELECT like('a', 'a', '')", {});
    expectSame("SELECT like('a', 'a', 'xy')", {});
    expectSame("SELECT like('a', 'a', NULL)", {});
    expectSame("SELECT like(NULL, 'a')", {});
    expectSame("SELECT 'a' LIKE NULL", {});
    expectSame("SELECT glob('a', NULL)", {});
    expectSame("SELECT instr(NULL, 'a')", {});
    expectSame("SELECT instr('a', NULL)", {});
    expectSame("SELECT instr(12345, 34)", {});
    expectSame("SELECT instr(1.5, '.')", {});
    expectSame("SELECT 'a_b' LIKE 'a\\_b' ESCAPE '\\'", {});
    expectSame("SELECT 'axb' LIKE 'a\\_b' ESCAPE '\\'", {});
    expectSame("SELECT 'a%' LIKE '%\\%' ESCAPE '\\'", {});
    expectSame("SELECT 'ab' LIKE '%\\' ESCAPE '\\'", {});
    // A pattern one byte beyond the limit is refused; one at the limit is matched.
    const std::string atLimit(static_cast<size_t>(kQueryLikePatternByteLimit), '%');
    expectSame("SELECT like(?1, 'x')", {atLimit});
    expectSame("SELECT like(?1, 'x')", {atLimit + "%"});
    expectSame("SELECT glob(?1, 'x')", {atLimit + "*"});
    expectSame("SELECT replace(NULL, 'a', 'b')", {});
    expectSame("SELECT replace('abc', NULL, 'b')", {});
    expectSame("SELECT replace('abc', 'b', NULL)", {});
    expectSame("SELECT typeof(replace(123, '', 'x')), replace(12323, 23, 4)", {});
    expectSame("SELECT trim(NULL), trim('  a  '), ltrim('  a  '), rtrim('  a  '), trim('xxaxx', ''), trim('a', NULL)",
               {});
    expectSame("SELECT trim('\xc3\xa8" "a\xc3\xa8', '\xc3\xa8')", {});
    // A replacement that would make a text beyond the length limit.
    expectSame("SELECT length(replace(printf('%.*c', 40000, 'a'), 'a', 'aa'))", {});
    expectSame("SELECT length(replace(printf('%.*c', 30000, 'a'), 'a', 'aa'))", {});
    // printf() and format() as SQLite's own, a width or precision beyond the length limit refused.
    expectSame("SELECT printf('%d|%5.2f|%s|%q|%Q|%w|%c|%x|%.3c|%-5d|%05d|%,d|%%|%!.3g', 42, 3.14159, 'a''b', 'it''s', "
               "NULL, 'x\"y', 'z', 255, 'k', 7, 9, 1234567, 1.0)",
               {});
    expectSame("SELECT format('%*d|%.*f|%n|%s', 6, 42, 2, 1.5, 'end')", {});
    expectSame("SELECT length(printf('%.*c', 65536, 'a')), length(printf('%.*c', 1000, 'a'))", {});
    expectSame("SELECT printf('%z', 'a', 'b'), printf(), printf(NULL), printf('%d')", {});
    // Beyond the limit SQLite's own would loop over the whole count and give NULL; here the call is
    // refused at once.
    EXPECT_EQ(answer(m_ours.db, "SELECT printf('%.*c', 16000000, 'a')", {}), "error: string or blob too big");
    EXPECT_EQ(answer(m_ours.db, "SELECT printf('%.*c', 65537, 'a')", {}), "error: string or blob too big");
    EXPECT_EQ(answer(m_ours.db, "SELECT format('%2000000d', 1)", {}), "error: string or blob too big");
}

// Random patterns over a small alphabet (wildcards, set brackets, letters in both cases, a
// two-byte letter) against random texts: every answer is SQLite's.
TEST_F(BoundedFunctions, RandomPatternsAnswerAsSqlite)
{
    const std::vector<std::string> alphabet = {"a", "A", "b", "%", "_", "*", "?", "[", "]", "^", "-", "\\", "\xc3\xa8"};
    std::mt19937 random(20260613);
    auto make = [&](size_t most) {
        std::string s;
        const size_t n = random() % (most + 1);
        for (size_t i = 0; i < n; ++i)
            s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        const std::string pattern = make(7);
        const std::string text = make(8);
        expectSame("SELECT like(?1, ?2), glob(?1, ?2), like(?1, ?2, '\\'), instr(?2, ?1), replace(?2, ?1, 'Q'), "
                   "trim(?2, ?1), printf(?1, ?2, 3, 'x')",
                   {pattern, text});
        if (HasFailure())
            break;
    }
}

// Once a query's time has run out, a function in the middle of its step ends at once with an
// interrupt instead of finishing its work.
TEST_F(BoundedFunctions, StopInsideOneStep)
{
    // Each costs the product of two lengths: seconds together without the stop.
    const std::string text(64 * 1024 - 16, 'a');
    const std::string pattern = "%" + std::string(kQueryLikePatternByteLimit - 2, 'a') + "b";
    const std::string needle = std::string(32 * 1024, 'a') + "b";
    const std::string set = std::string(32 * 1024, 'b') + "a";
    StopBoundedFunctions().store(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(answer(m_ours.db, "SELECT like(?1, ?2)", {pattern, text}), "error: interrupted");
    EXPECT_EQ(answer(m_ours.db, "SELECT glob(?1, ?2)", {"*" + pattern.substr(1), text}), "error: interrupted");
    EXPECT_EQ(answer(m_ours.db, "SELECT instr(?2, ?1)", {needle, text}), "error: interrupted");
    EXPECT_EQ(answer(m_ours.db, "SELECT replace(?2, ?1, 'x')", {needle, text}), "error: interrupted");
    // A set whose one character found is its last: each character of the text costs the set.
    EXPECT_EQ(answer(m_ours.db, "SELECT trim(?2, ?1)", {set, text}), "error: interrupted");
    EXPECT_EQ(answer(m_ours.db, "SELECT printf('%s', 'a')", {}), "error: interrupted");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    StopBoundedFunctions().store(false);
    // Each answer above is the stop's; the time only shows that none ran its search to the end
    // first (seconds each on a loaded machine).
    EXPECT_LT(seconds, 5.0);
    // Without the stop they answer.
    EXPECT_EQ(answer(m_ours.db, "SELECT like('%b', 'aab') + instr('aab', 'b') + length(trim('xax', 'x'))", {}), "5");
}

} // namespace
