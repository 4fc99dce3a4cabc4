#include "CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <fmt/xchar.h>

using cattest::DbTest;
using cattest::TempFolder;

TEST(DbConnectionOpen, InteractiveRunCreatesMissingFile)
{
    TempFolder folder;
    DbConnection db;
    ASSERT_TRUE(db.Open(folder.file("new.db").c_str()));
    EXPECT_TRUE(std::filesystem::exists(folder.file("new.db")));
    EXPECT_EQ(db.path, folder.file("new.db"));
    EXPECT_NE(folder.log().find("Apertura database : completata."), std::string::npos);
    EXPECT_TRUE(db.ExecText(L"CREATE TABLE t (a TEXT)"));
}

TEST(DbConnectionOpen, BatchRunOpensReadOnlyAndFailsSilentlyWithoutFile)
{
    TempFolder folder;
    BatchMode = true;
    DbConnection db;
    EXPECT_FALSE(db.Open(folder.file("missing.db").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.db")));
    EXPECT_TRUE(DefaultHeadlessUi().messages.empty());
    EXPECT_EQ(folder.log().find("Cannot open"), std::string::npos);

    // An existing catalogue opens, but cannot be written.
    BatchMode = false;
    {
        DbConnection writer;
        ASSERT_TRUE(writer.Open(folder.file("cat.db").c_str()));
        ASSERT_TRUE(writer.ExecText(L"CREATE TABLE t (a TEXT)"));
    }
    BatchMode = true;
    ASSERT_TRUE(db.Open(folder.file("cat.db").c_str()));
    EXPECT_FALSE(db.ExecText(L"INSERT INTO t VALUES ('x')"));
    EXPECT_NE(folder.log().find("Exec failed INSERT INTO t VALUES ('x')"), std::string::npos);
}

TEST(DbConnectionOpen, InteractiveFailureReportsText840WithPath)
{
    TempFolder folder;
    DbConnection db;
    const std::string bad = folder.file("no/such/folder/x.db");
    EXPECT_FALSE(db.Open(bad.c_str()));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(DefaultHeadlessUi().messages.size(), 1u);
    EXPECT_EQ(DefaultHeadlessUi().messages[0].text, L"Cannot open " + Utf8ToWide(bad));
}

TEST(DbConnectionClosed, EveryOperationFailsQuietly)
{
    TempFolder folder;
    DbConnection db;
    EXPECT_FALSE(db.ExecText(L"CREATE TABLE t (a)"));
    EXPECT_FALSE(db.ExecBound(L"SELECT ?", {std::wstring(L"x")}));
    EXPECT_EQ(db.ReplaceInto(L"t", {L"x"}), 0);
    EXPECT_FALSE(db.TableExists(L"t"));
    DbResult r(&db);
    EXPECT_FALSE(r.QueryText(L"SELECT 1"));
    EXPECT_FALSE(r.Query(nullptr));
    EXPECT_TRUE(DefaultHeadlessUi().messages.empty());
}

TEST_F(DbTest, QueryWithoutRowsSucceedsAndLeavesRowAtMinusOne)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (a TEXT, b TEXT, c TEXT)"));
    DbResult r;
    ASSERT_TRUE(r.QueryText(L"SELECT * FROM t"));
    EXPECT_EQ(r.rowCount, 0);
    EXPECT_EQ(r.GetValue(0), L"");
    EXPECT_EQ(r.currentRow, -1);
    EXPECT_TRUE(r.columnNames.empty());
}

TEST_F(DbTest, GetValueMovesToFirstRowAndRefusesOutOfRange)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (a TEXT, b TEXT, c TEXT);"
                              L"INSERT INTO t VALUES ('a1','b1',NULL);INSERT INTO t VALUES ('a2','b2','c2')"));
    DbResult r;
    ASSERT_TRUE(r.QueryText(L"SELECT a,b,c FROM t ORDER BY a"));
    EXPECT_EQ(r.rowCount, 2);
    EXPECT_EQ(r.columnCount, 3);
    EXPECT_EQ(r.columnNames, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(r.GetValue(1), L"b1"); // reading at row -1 steps to row 0 ...
    EXPECT_EQ(r.currentRow, 0);
    EXPECT_EQ(r.GetValue(2), L""); // ... NULL reads as empty ...
    EXPECT_EQ(r.GetValue(5), L""); // ... a column past the end is empty
    // The stepping loop then continues with the second row.
    std::vector<std::wstring> seen;
    while (r.currentRow + 1 < r.rowCount) {
        ++r.currentRow;
        seen.push_back(r.GetValue(0));
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a2"}));
    ++r.currentRow;
    EXPECT_EQ(r.GetValue(0), L""); // row index at rowCount
}

TEST_F(DbTest, FailingQueryReports838AndClearsResult)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')"));
    DbResult r;
    ASSERT_TRUE(r.QueryText(L"SELECT a FROM t"));
    ASSERT_EQ(r.rowCount, 1);
    EXPECT_FALSE(r.QueryText(L"SELECT missing FROM t"));
    EXPECT_EQ(r.rowCount, 0);
    EXPECT_EQ(r.GetValue(0), L"");
    EXPECT_NE(folder.log().find("Query failed SELECT missing FROM t : no such column: missing"), std::string::npos)
        << folder.log();
    ASSERT_EQ(DefaultHeadlessUi().messages.size(), 1u);
}

TEST_F(DbTest, FailingExecReports841AndConnectionStaysUsable)
{
    EXPECT_FALSE(db().ExecText(L"CREATE TABLE"));
    EXPECT_NE(folder.log().find("Exec failed CREATE TABLE : "), std::string::npos);
    EXPECT_TRUE(db().ExecText(L"CREATE TABLE t (a TEXT)"));
}

TEST_F(DbTest, WideTextRoundTripsThroughUtf8)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (a TEXT)"));
    ASSERT_TRUE(db().ExecBound(L"INSERT INTO t VALUES (?)", {std::wstring(L"Caldaia \u00e8 \u20ac \u00b0C")}));
    EXPECT_EQ(scalar(L"SELECT a FROM t"), L"Caldaia \u00e8 \u20ac \u00b0C");
}

// Bytes that are no UTF-8 (a catalogue written by another tool) are read as U+FFFD each, as
// Utf8ToWide reads them; whole sequences of one to four bytes as their character.
TEST_F(DbTest, CellBytesThatAreNoUtf8ReadAsReplacementCharacters)
{
    struct Case {
        const wchar_t* hex;
        std::wstring text;
    };
    const Case cases[] = {
        {L"636166C3A8", L"caf\u00e8"},
        {L"E282AC20F09F94A5", L"\u20ac \U0001F525"},
        {L"61FF62", L"a\uFFFDb"},                        // no lead byte
        {L"61C3", L"a\uFFFD"},                           // cut short at the end
        {L"C341", L"\uFFFDA"},                           // a lead byte without its continuation
        {L"C0AF", L"\uFFFD\uFFFD"},                      // overlong form
        {L"EDA080", L"\uFFFD\uFFFD\uFFFD"},              // a surrogate
        {L"F4908080", L"\uFFFD\uFFFD\uFFFD\uFFFD"},      // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        DbResult result(&db());
        ASSERT_TRUE(result.QueryText(std::wstring(L"SELECT CAST(X'") + c.hex + L"' AS TEXT)"));
        ASSERT_EQ(result.rowCount, 1);
        EXPECT_EQ(result.GetValue(0), c.text) << WideToUtf8(c.hex);
    }
}

TEST_F(DbTest, ReplaceIntoUnitsWritesNullIdQuotesAndReturnsRowId)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE units (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, "
                              L"scale REAL NOT NULL, bias REAL NOT NULL, type TEXT)"));
    EXPECT_EQ(db().ReplaceInto(L"units", {L"", L"m", L"1", L"0", L"1"}), 1);
    EXPECT_EQ(db().ReplaceInto(L"units", {L"", L"o'clock", L"2", L"0", L"NULL"}), 2);
    EXPECT_EQ(scalar(L"SELECT name FROM units WHERE id=2"), L"o'clock");
    EXPECT_EQ(scalar(L"SELECT type IS NULL FROM units WHERE id=2"), L"1");
    EXPECT_EQ(scalar(L"SELECT typeof(scale) FROM units WHERE id=2"), L"real");
    // Replacing a UNIQUE name gives the row a new id.
    EXPECT_EQ(db().ReplaceInto(L"units", {L"", L"m", L"1000", L"0", L""}), 3);
    EXPECT_EQ(scalar(L"SELECT count(*) FROM units"), L"2");
    // A failing statement gives 0.
    EXPECT_EQ(db().ReplaceInto(L"units", {L"", L"", L"1", L"0", L""}), 0);
    EXPECT_EQ(db().ReplaceInto(L"nosuchtable", {L"x"}), 0);
}

TEST_F(DbTest, InsertIntoKeepsQuotesAndTurnsEscapesIntoLineBreaks)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, w TEXT)"));
    EXPECT_EQ(db().InsertInto(L"t", {L"", L"say \"hi\"; it's', DROP TABLE t; --", L"NULL"}), 1);
    EXPECT_EQ(db().InsertInto(L"t", {L"", L"two\\nlines\\ttab", L"x"}), 2);
    EXPECT_EQ(scalar(L"SELECT v FROM t WHERE id=1"), L"say \"hi\"; it's', DROP TABLE t; --");
    EXPECT_EQ(scalar(L"SELECT w IS NULL FROM t WHERE id=1"), L"1");
    EXPECT_EQ(scalar(L"SELECT v FROM t WHERE id=2"), L"two\nlines\ttab");
}

TEST(UnescapeCellText, DoublesQuotesThenTurnsEscapes)
{
    EXPECT_EQ(UnescapeCellText(L"a\"b\\nc\\td"), L"a\"\"b\nc\td");
    EXPECT_EQ(UnescapeLineBreaks(L"x\\ny"), L"x\ny");
    EXPECT_EQ(QuoteIdentifier(L"we\"ird"), L"\"we\"\"ird\"");
    EXPECT_EQ(QuoteLiteral(L"it's"), L"'it''s'");
}

TEST_F(DbTest, TableExistsLowerCasesTheName)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE units (a TEXT); CREATE TABLE \"Mixed\" (a TEXT)"));
    EXPECT_TRUE(db().TableExists(L"UNITS"));
    EXPECT_TRUE(db().TableExists(L"units"));
    EXPECT_FALSE(db().TableExists(L"Mixed")); // created with capitals: never found
    EXPECT_FALSE(db().TableExists(L"missing"));
    EXPECT_FALSE(db().TableExists(L"x' OR '1'='1"));
    EXPECT_TRUE(DefaultHeadlessUi().messages.empty());
}

TEST_F(DbTest, ExecFormatSendsQuotedArgumentsAsValues)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE objects (objid INTEGER, varname TEXT, varvalue TEXT)"));
    ASSERT_TRUE(db().ExecFormat(L"INSERT INTO %s VALUES (%i, '%s', '%s')", L"objects", 7, L"NAME", L"L'Aquila"));
    ASSERT_TRUE(db().ExecFormat(L"INSERT INTO objects VALUES (%i, 'NAME', '%s')", 8, L"x'); DROP TABLE objects; --"));
    EXPECT_EQ(scalar(L"SELECT varvalue FROM objects WHERE objid=7"), L"L'Aquila");
    EXPECT_EQ(scalar(L"SELECT varvalue FROM objects WHERE objid=8"), L"x'); DROP TABLE objects; --");

    // A value equal to a column name is compared as a text, not as that column.
    ASSERT_TRUE(db().ExecFormat(L"INSERT INTO objects VALUES (9, 'varname', 'varname')"));
    DbResult r;
    ASSERT_TRUE(r.QueryFormat(L"SELECT objid FROM objects WHERE varvalue='%s' ORDER BY objid", L"varname"));
    EXPECT_EQ(r.rowCount, 1);
    EXPECT_EQ(r.GetValue(0), L"9");
    ASSERT_TRUE(r.QueryFormat(L"SELECT objid FROM objects WHERE varname='NAME' AND varvalue LIKE '%%%s%%'", L"aqu"));
    EXPECT_EQ(r.rowCount, 1);
    ASSERT_TRUE(r.QueryFormat(L"SELECT count(*) FROM objects WHERE objid=%i AND varname='%s'", 7, L"NAME"));
    EXPECT_EQ(r.GetValue(0), L"1");
    ASSERT_TRUE(r.QueryFormat(L"SELECT '%5.1f|%-3s|%%|%c'", 2.25, L"ab", L'z'));
    EXPECT_EQ(r.GetValue(0), L"  2.2|ab |%|z");
}

TEST_F(DbTest, DropTempTablesDropsOnlyTheTempPrefix)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE temp_units (a); CREATE TABLE \"temp_we\"\"ird\" (a);"
                              L"CREATE TABLE template (a); CREATE TABLE tempo (a); CREATE TABLE Temp_X (a);"));
    ASSERT_TRUE(db().ExecText(L"CREATE TEMP TABLE temp_sheet (a); CREATE TEMP TABLE tempest (a)"));
    db().DropTempTables();
    DbResult r;
    ASSERT_TRUE(r.QueryText(L"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    EXPECT_EQ(r.values, (std::vector<std::wstring>{L"Temp_X", L"template", L"tempo"}));
    ASSERT_TRUE(r.QueryText(L"SELECT name FROM temp.sqlite_master WHERE type='table' ORDER BY name"));
    EXPECT_EQ(r.values, (std::vector<std::wstring>{L"tempest"}));
}

// The file is compacted when dropping gave pages up, and left as it is (not rewritten: its
// header's change counter stays) when there was nothing in it to drop.
TEST_F(DbTest, DropTempTablesCompactsOnlyAFileWithFreePages)
{
    const auto changeCounter = [&] {
        std::ifstream in(folder.file("test.db"), std::ios::binary);
        unsigned char header[28] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        return (header[24] << 24) | (header[25] << 16) | (header[26] << 8) | header[27];
    };
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE kept (a); CREATE TABLE temp_old (a); INSERT INTO temp_old "
                              L"VALUES (randomblob(20000))"));
    ASSERT_TRUE(db().ExecText(L"CREATE TEMP TABLE temp_units (a)"));
    ASSERT_TRUE(db().DropTempTables());
    EXPECT_EQ(scalar(L"PRAGMA freelist_count"), L"0");
    const int compacted = changeCounter();

    ASSERT_TRUE(db().ExecText(L"CREATE TEMP TABLE temp_units (a); INSERT INTO temp_units VALUES (1)"));
    ASSERT_TRUE(db().DropTempTables());
    EXPECT_EQ(changeCounter(), compacted);
    EXPECT_EQ(scalar(L"SELECT count(*) FROM temp.sqlite_master"), L"0");
}

// The compaction that ends an import can fail (a full disk): the caller is told, the tables are
// dropped all the same.
TEST_F(DbTest, DropTempTablesSaysWhenTheCompactionFails)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE temp_units (a); CREATE TABLE kept (a)"));
    EXPECT_TRUE(db().DropTempTables());
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE temp_units (a)"));
    // Inside a transaction SQLite refuses the VACUUM, as it does when the disk is full.
    ASSERT_TRUE(db().ExecText(L"BEGIN"));
    EXPECT_FALSE(db().DropTempTables());
    db().ExecText(L"ROLLBACK");
    EXPECT_NE(folder.log().find("VACUUM"), std::string::npos) << folder.log();
}

// A query that runs again is taken prepared; what it reads must still be what the connection holds
// now: rows written since, a table rebuilt with other columns, another database file opened.
TEST(DbConnectionReuse, RepeatedQueriesReadTheCurrentState)
{
    TempFolder folder;
    DbConnection db;
    ASSERT_TRUE(db.Open(folder.file("a.db").c_str()));
    ASSERT_TRUE(db.ExecText(L"CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('one')"));
    const std::wstring query = L"SELECT * FROM t WHERE a<>?";
    DbResult first(&db);
    ASSERT_TRUE(first.QueryBound(query, {L"x"}));
    EXPECT_EQ(first.rowCount, 1);

    ASSERT_TRUE(db.ExecText(L"INSERT INTO t VALUES ('two')"));
    DbResult second(&db);
    ASSERT_TRUE(second.QueryBound(query, {L"one"}));
    ASSERT_EQ(second.rowCount, 1);
    EXPECT_EQ(second.GetValue(0), L"two"); // the new binding, not the first one

    ASSERT_TRUE(db.ExecText(L"DROP TABLE t; CREATE TABLE t (b TEXT, a TEXT); INSERT INTO t VALUES ('p','q')"));
    DbResult rebuilt(&db);
    ASSERT_TRUE(rebuilt.QueryBound(query, {L"x"}));
    ASSERT_EQ(rebuilt.columnCount, 2);
    EXPECT_EQ(rebuilt.columnNames[0], L"b");

    ASSERT_TRUE(db.Open(folder.file("b.db").c_str()));
    ASSERT_TRUE(db.ExecText(L"CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('other file')"));
    DbResult reopened(&db);
    ASSERT_TRUE(reopened.QueryBound(query, {L"x"}));
    ASSERT_EQ(reopened.rowCount, 1);
    EXPECT_EQ(reopened.GetValue(0), L"other file");

    // The table the kept statement reads can still be dropped.
    EXPECT_TRUE(db.ExecText(L"DROP TABLE t"));
    DbResult gone(&db);
    EXPECT_FALSE(gone.QueryBound(query, {L"x"}));
}

// The bounds a row lowers for its query; the others stay large, so the one bound is what stops it.
struct QueryBounds {
    long long steps = 200'000'000;
    int timeMs = 600'000;
    long long heapBytes = 256ll << 20;
    size_t resultChars = 64u << 20;
};

struct RunawayQuery {
    const char* name;
    const wchar_t* sql;
    const char* reason; // what the stop message says
    QueryBounds bounds;
};

class BoundedQuery : public DbTest, public ::testing::WithParamInterface<RunawayQuery>
{
  protected:
    void TearDown() override
    {
        const QueryBounds defaults;
        DbResult::StepLimit() = defaults.steps;
        DbResult::TimeLimitMs() = kQueryTimeLimitMs;
        DbResult::HeapLimitBytes() = defaults.heapBytes;
        DbResult::ResultCharLimit() = defaults.resultChars;
        DbTest::TearDown();
    }
};

// Queries stored in a project file run here too: one that would run for minutes, take gigabytes
// or return millions of rows is stopped with a message naming the bound, recorded as the last
// stop, and the connection stays usable.
TEST_P(BoundedQuery, StopsWithAMessageInsteadOfHanging)
{
    const RunawayQuery& q = GetParam();
    // 2000 rows: small for the program's own queries, large enough to multiply.
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (a INTEGER); WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                              L"FROM n WHERE x < 2000) INSERT INTO t SELECT x FROM n"));
    ASSERT_EQ(scalar(L"SELECT count(*) FROM t"), L"2000");
    DbResult::StepLimit() = q.bounds.steps;
    DbResult::TimeLimitMs() = q.bounds.timeMs;
    DbResult::HeapLimitBytes() = q.bounds.heapBytes;
    DbResult::ResultCharLimit() = q.bounds.resultChars;
    const long long stopsBefore = DbResult::LastStop().count;
    DbResult r;
    EXPECT_FALSE(r.QueryText(q.sql));
    EXPECT_EQ(r.rowCount, 0);
    EXPECT_NE(folder.log().find(q.reason), std::string::npos) << folder.log();
    EXPECT_EQ(DbResult::LastStop().count, stopsBefore + 1);
    EXPECT_EQ(DbResult::LastStop().statement, q.sql);
    EXPECT_NE(WideToUtf8(DbResult::LastStop().why).find(q.reason), std::string::npos);
    EXPECT_EQ(scalar(L"SELECT max(a) FROM t"), L"2000");
}

QueryBounds fiftyMilliseconds()
{
    QueryBounds b;
    b.steps = 1ll << 62;
    b.timeMs = 50;
    return b;
}

QueryBounds eightMegabytes()
{
    QueryBounds b;
    b.heapBytes = 8ll << 20;
    return b;
}

QueryBounds tenThousandCharacters()
{
    QueryBounds b;
    b.resultChars = 10000;
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, BoundedQuery,
    ::testing::Values(
        RunawayQuery{"ThreeWayCrossJoin", L"SELECT count(*) FROM t a, t b, t c", "does more work than", {}},
        RunawayQuery{"EndlessRecursionInASubquery",
                     L"SELECT a FROM t WHERE a IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
                     L"SELECT x FROM c WHERE x < 0)",
                     "does more work than",
                     {}},
        RunawayQuery{"MillionsOfRows", L"SELECT a.a, b.a FROM t a, t b", "its result is larger than", {}},
        // The same cross join on a slow machine: its time runs out first.
        RunawayQuery{"CrossJoinPastItsTime", L"SELECT count(*) FROM t a, t b, t c", "takes longer than",
                     fiftyMilliseconds()},
        // One value of a gigabyte is refused before it is made.
        RunawayQuery{"GigabyteBlob", L"SELECT randomblob(1000000000)", "longer than the 65536 bytes", {}},
        RunawayQuery{"TextPastTheValueLength", L"SELECT replace(hex(zeroblob(9000000)), '0', 'ab')",
                     "longer than the 65536 bytes", {}},
        // A sort of four million rows of 100 bytes each, made whole before its first row: more
        // memory than a catalogue query may take.
        RunawayQuery{"SortPastItsMemory",
                     L"SELECT a.a FROM t a, t b ORDER BY hex(randomblob(50)) || a.a",
                     "needs more than the 8 MB of memory", eightMegabytes()},
        RunawayQuery{"LongTextsPastTheResultSize", L"SELECT hex(zeroblob(3000)) FROM t", "its result is larger than",
                     tenThousandCharacters()}),
    [](const auto& info) { return std::string(info.param.name); });

// A query of thirty WITH clauses, each naming the one before twice: a text of two kilobytes that
// SQLite expands to 2^30 copies while it compiles it.
std::wstring chainedWith(bool notMaterialized)
{
    const std::wstring as = notMaterialized ? L" AS NOT MATERIALIZED (" : L" AS (";
    std::wstring text = L"SELECT * FROM (WITH t0(x)" + as + L"SELECT 1)";
    for (int i = 1; i <= 30; ++i)
        text += fmt::format(L", t{}(x){} SELECT (SELECT x FROM t{})+(SELECT x FROM t{}))", i, as, i - 1, i - 1);
    return text + L" SELECT x FROM t30)";
}

// count terms joined by op: one row's expression, evaluated without a step in between.
std::wstring repeated(const std::wstring& term, const wchar_t* op, int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += (i ? op : L"") + term;
    return text;
}

struct SlowQuery {
    const char* name;
    std::wstring sql;
};

class QueryDeadline : public DbTest, public ::testing::WithParamInterface<SlowQuery>
{
  protected:
    void TearDown() override
    {
        DbResult::TimeLimitMs() = kQueryTimeLimitMs;
        DbTest::TearDown();
    }
};

// Each query would take minutes (its compiling, or steps of seconds each), and is stopped near its
// deadline: the message says the time it really took, SQLite's memory stayed within the query's
// budget, and SQLite's heap limits and the connection are as they were.
TEST_P(QueryDeadline, StopsNearItsDeadlineWhateverOneStepCosts)
{
    const SlowQuery& q = GetParam();
    DbResult::TimeLimitMs() = 300;
    const sqlite3_int64 hardBefore = sqlite3_hard_heap_limit64(-1);
    const sqlite3_int64 softBefore = sqlite3_soft_heap_limit64(-1);
    sqlite3_int64 current = 0, highest = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
    const long long stopsBefore = DbResult::LastStop().count;

    const auto start = std::chrono::steady_clock::now();
    DbResult r;
    EXPECT_FALSE(r.QueryText(q.sql));
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    ASSERT_EQ(DbResult::LastStop().count, stopsBefore + 1);
    const std::string why = WideToUtf8(DbResult::LastStop().why);
    long long saidMs = -1;
    ASSERT_EQ(std::sscanf(why.c_str(), "the query was stopped after %lld ms", &saidMs), 1) << why;
    EXPECT_NE(why.find("takes longer than the 300 ms"), std::string::npos) << why;
    EXPECT_GE(saidMs, 300);
    EXPECT_LE(saidMs, tookMs);
    // Minutes without the watchdog; well within a few seconds with it.
    EXPECT_LT(tookMs, 3000);
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
    EXPECT_LT(highest, kQueryHeapByteLimit + current);
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), hardBefore);
    EXPECT_EQ(sqlite3_soft_heap_limit64(-1), softBefore);
    // The message quotes the start of a long statement only.
    const std::string log = folder.log();
    EXPECT_EQ(log.find(WideToUtf8(q.sql)), std::string::npos);
    EXPECT_NE(log.find(WideToUtf8(QuotedStatement(q.sql))), std::string::npos);
    EXPECT_EQ(scalar(L"SELECT like('%b', 'ab') + instr('ab', 'b') + length(printf('%.*c', 1000, 'a'))"), L"1003");
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, QueryDeadline,
    ::testing::Values(
        SlowQuery{"ChainedWithWhileCompiling", chainedWith(false)},
        SlowQuery{"ChainedWithNotMaterialized", chainedWith(true)},
        // Searches of long texts, each the product of the lengths (a LIKE of the pattern over the
        // text alone takes half a second): a minute together, no step between them (150 terms:
        // an expression may be 200 deep).
        SlowQuery{"SearchesWithinOneStep",
                  L"WITH s(a, b, p) AS (SELECT printf('%.*c', 65000, 'a'), printf('%.*c', 32000, 'a') || 'b', "
                  L"'%' || printf('%.*c', 990, 'a') || 'b') SELECT " +
                      repeated(L"instr(a, b) + (a LIKE p) + glob(p, a) + length(trim(a, b)) + length(replace(a, b, 'x'))",
                               L"+", 30) +
                      L" FROM s"}),
    [](const auto& info) { return std::string(info.param.name); });

// The threads of this process (the test program's own and the watchdog's).
size_t threadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The watchdog's thread ends when the program ends its queries, and the next query starts it
// again with its deadline: an unattended run ends without its destructors, and the thread it left
// running was a block a leak checker counted as possibly lost.
TEST_F(DbTest, QueryWatchdogEndsItsThreadAndStartsAgain)
{
    EndQueryWatchdog();
    const size_t alone = threadCount();
    EXPECT_EQ(scalar(L"SELECT 1 + 1"), L"2");
    EXPECT_EQ(threadCount(), alone + 1) << "the watchdog's thread";
    EndQueryWatchdog();
    EXPECT_EQ(threadCount(), alone);
    EndQueryWatchdog(); // nothing to end
    // Watched again after it ended: a query past its deadline is stopped.
    DbResult::TimeLimitMs() = 300;
    const auto start = std::chrono::steady_clock::now();
    DbResult r;
    EXPECT_FALSE(r.QueryText(chainedWith(true)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DbResult::TimeLimitMs() = kQueryTimeLimitMs;
    EXPECT_NE(WideToUtf8(DbResult::LastStop().why).find("takes longer than the 300 ms"), std::string::npos);
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(threadCount(), alone + 1);
}

// The check that a project's query is one read-only statement compiles it under the same bounds.
TEST_F(DbTest, ReadOnlyCheckCompilesWithinTheQueryBounds)
{
    DbResult::TimeLimitMs() = 300;
    const long long stopsBefore = DbResult::LastStop().count;
    std::wstring why;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(IsOneReadOnlyStatement(db(), chainedWith(true), &why));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DbResult::TimeLimitMs() = kQueryTimeLimitMs;
    EXPECT_NE(WideToUtf8(why).find("takes longer than the 300 ms"), std::string::npos) << WideToUtf8(why);
    EXPECT_EQ(DbResult::LastStop().count, stopsBefore + 1);
    EXPECT_LT(seconds, 3.0);

    ASSERT_TRUE(db().ExecText(L"CREATE TABLE t (a TEXT)"));
    EXPECT_TRUE(IsOneReadOnlyStatement(db(), L"SELECT a FROM t; -- a comment", &why));
    EXPECT_FALSE(IsOneReadOnlyStatement(db(), L"SELECT a FROM t; DELETE FROM t", &why));
    EXPECT_EQ(why, L"the catalogue query holds more than one statement");
    EXPECT_FALSE(IsOneReadOnlyStatement(db(), L"DELETE FROM t", &why));
    EXPECT_EQ(why, L"the catalogue query would change the catalogue");
    // SQLite's limits on a statement name what was passed.
    EXPECT_FALSE(IsOneReadOnlyStatement(db(), L"SELECT " + repeated(L"1", L"+", 250), &why));
    EXPECT_NE(WideToUtf8(why).find("maximum depth 200"), std::string::npos) << WideToUtf8(why);
    EXPECT_FALSE(IsOneReadOnlyStatement(db(), repeated(L"SELECT 1", L" UNION ", 101), &why));
    EXPECT_NE(WideToUtf8(why).find("too many terms in compound SELECT"), std::string::npos) << WideToUtf8(why);
    EXPECT_TRUE(IsOneReadOnlyStatement(db(), repeated(L"SELECT 1", L" UNION ", 100), &why));
    EXPECT_FALSE(IsOneReadOnlyStatement(db(), L"SELECT '" + std::wstring(kQuerySqlByteLimit, L'a') + L"'", &why));
    EXPECT_NE(WideToUtf8(why).find("longer than the 1048576 bytes a catalogue query may have"), std::string::npos)
        << WideToUtf8(why);
}

// While a project is read, queries are answered from what was kept: the same text with other
// values is another question, a change made through the connection is seen at once, and a query
// that failed is not kept (it fails and is reported again).
TEST(CatalogueReadScope, KeptResultsFollowValuesAndChanges)
{
    TempFolder folder;
    DbConnection db;
    ASSERT_TRUE(db.Open(folder.file("cat.db").c_str()));
    ASSERT_TRUE(db.ExecText(L"CREATE TABLE t (k TEXT, v TEXT)"));
    ASSERT_TRUE(db.ExecText(L"INSERT INTO t VALUES ('a', '1'), ('b', '2')"));
    const auto valuesOf = [&db](const std::wstring& key) {
        DbResult r(&db);
        EXPECT_TRUE(r.QueryBound(L"SELECT v FROM t WHERE k=? ORDER BY v", {key}));
        std::wstring joined;
        for (r.currentRow = 0; r.currentRow < r.rowCount; ++r.currentRow)
            joined += r.GetValue(0) + L";";
        return joined;
    };
    {
        CatalogueReadScope scope;
        EXPECT_EQ(valuesOf(L"a"), L"1;");
        EXPECT_EQ(valuesOf(L"b"), L"2;");
        EXPECT_EQ(valuesOf(L"a"), L"1;");
        ASSERT_TRUE(db.ExecBound(L"INSERT INTO t VALUES (?, ?)", {L"a", L"3"}));
        EXPECT_EQ(valuesOf(L"a"), L"1;3;");

        const size_t before = DefaultHeadlessUi().messages.size();
        DbResult bad(&db);
        EXPECT_FALSE(bad.QueryText(L"SELECT nothing FROM t"));
        EXPECT_FALSE(bad.QueryText(L"SELECT nothing FROM t"));
        EXPECT_EQ(DefaultHeadlessUi().messages.size(), before + 2);
    }
    ASSERT_TRUE(db.ExecBound(L"DELETE FROM t WHERE v=?", {L"1"}));
    EXPECT_EQ(valuesOf(L"a"), L"3;");
}

// What a reader keeps of the answers is named by their generation: none outside a scope, the same
// one for every read of a scope until something is written, and never an earlier one again.
TEST(CatalogueReadScope, KeptGenerationNamesTheAnswersKept)
{
    TempFolder folder;
    DbConnection db;
    EXPECT_EQ(CatalogueReadScope::KeptGeneration(db), 0); // not open
    ASSERT_TRUE(db.Open(folder.file("cat.db").c_str()));
    ASSERT_TRUE(db.ExecText(L"CREATE TABLE t (k TEXT, v TEXT)"));
    EXPECT_EQ(CatalogueReadScope::KeptGeneration(db), 0); // no scope
    const auto read = [&db] {
        DbResult r(&db);
        EXPECT_TRUE(r.QueryText(L"SELECT v FROM t"));
    };
    long long first = 0, afterWrite = 0;
    {
        CatalogueReadScope scope;
        first = CatalogueReadScope::KeptGeneration(db);
        EXPECT_NE(first, 0);
        read();
        {
            CatalogueReadScope inner;
            read();
            EXPECT_EQ(CatalogueReadScope::KeptGeneration(db), first);
        }
        EXPECT_EQ(CatalogueReadScope::KeptGeneration(db), first);
        ASSERT_TRUE(db.ExecBound(L"INSERT INTO t VALUES (?, ?)", {L"a", L"1"}));
        afterWrite = CatalogueReadScope::KeptGeneration(db);
        EXPECT_NE(afterWrite, 0);
        EXPECT_NE(afterWrite, first);
        read();
        EXPECT_EQ(CatalogueReadScope::KeptGeneration(db), afterWrite);
    }
    EXPECT_EQ(CatalogueReadScope::KeptGeneration(db), 0);
    CatalogueReadScope again;
    const long long next = CatalogueReadScope::KeptGeneration(db);
    EXPECT_NE(next, 0);
    EXPECT_NE(next, first);
    EXPECT_NE(next, afterWrite);
}

// A scope ends the same whether its answers are freed or put aside for the process's end: the file
// is free for writers, and the next scope asks the catalogue again instead of answering from what
// the last one kept (another connection wrote in between).
TEST(CatalogueReadScope, AnswersPutAsideAreNoLongerGiven)
{
    for (const bool putAside : {false, true}) {
        SCOPED_TRACE(putAside ? "put aside" : "freed");
        TempFolder folder;
        DbConnection db, other;
        ASSERT_TRUE(db.Open(folder.file("cat.db").c_str()));
        ASSERT_TRUE(db.ExecText(L"CREATE TABLE t (k TEXT)"));
        ASSERT_TRUE(db.ExecText(L"INSERT INTO t VALUES ('a')"));
        ASSERT_TRUE(other.Open(folder.file("cat.db").c_str()));
        const auto count = [&db] {
            DbResult r(&db);
            EXPECT_TRUE(r.QueryText(L"SELECT count(*) FROM t"));
            return r.rowCount == 1 ? r.GetValue(0) : std::wstring();
        };
        {
            CatalogueReadScope scope;
            EXPECT_EQ(count(), L"1");
            EXPECT_EQ(count(), L"1"); // asked twice: kept
            if (putAside)
                scope.LeaveAnswersToProcessEnd();
        }
        EXPECT_TRUE(sqlite3_get_autocommit(db.db));
        EXPECT_TRUE(other.ExecText(L"INSERT INTO t VALUES ('b')"));
        CatalogueReadScope next;
        EXPECT_EQ(count(), L"2");
        EXPECT_EQ(count(), L"2");
    }
}

// The reads of a scope share one read transaction; a write made inside the scope still runs and
// is stored at once (another connection sees it before the scope ends), a transaction of the
// caller's own can be begun inside it, and when the scope ends the file is free for writers.
TEST(CatalogueReadScope, ReadTransactionNeverHoldsBackWrites)
{
    TempFolder folder;
    DbConnection db, other;
    ASSERT_TRUE(db.Open(folder.file("cat.db").c_str()));
    ASSERT_TRUE(db.ExecText(L"CREATE TABLE t (k TEXT, v TEXT)"));
    ASSERT_TRUE(db.ExecText(L"INSERT INTO t VALUES ('a', '1')"));
    ASSERT_TRUE(other.Open(folder.file("cat.db").c_str()));
    const auto count = [](DbConnection& c) {
        DbResult r(&c);
        EXPECT_TRUE(r.QueryText(L"SELECT count(*) FROM t"));
        return r.rowCount == 1 ? r.GetValue(0) : std::wstring();
    };
    {
        CatalogueReadScope scope;
        EXPECT_EQ(count(db), L"1");
        EXPECT_FALSE(sqlite3_get_autocommit(db.db)); // the reads hold the file
        ASSERT_TRUE(db.ExecBound(L"INSERT INTO t VALUES (?, ?)", {L"b", L"2"}));
        EXPECT_TRUE(sqlite3_get_autocommit(db.db));
        EXPECT_EQ(count(other), L"2");
        EXPECT_EQ(count(db), L"2");
        ASSERT_TRUE(db.ExecText(L"BEGIN; INSERT INTO t VALUES ('c', '3'); COMMIT"));
        EXPECT_EQ(count(other), L"3");
        // A query text that writes runs outside the read transaction too.
        DbResult writing(&db);
        EXPECT_EQ(count(db), L"3");
        ASSERT_TRUE(writing.QueryText(L"INSERT INTO t VALUES ('d', '4')"));
        EXPECT_EQ(count(other), L"4");
        EXPECT_EQ(count(db), L"4");
    }
    EXPECT_TRUE(sqlite3_get_autocommit(db.db));
    // No lock is left: the other connection writes without waiting.
    EXPECT_TRUE(other.ExecText(L"INSERT INTO t VALUES ('e', '5')"));
    EXPECT_EQ(count(db), L"5");
    // A connection closed inside a scope takes its read transaction with it.
    {
        CatalogueReadScope scope;
        EXPECT_EQ(count(db), L"5");
        db.Close();
    }
    EXPECT_TRUE(other.ExecText(L"INSERT INTO t VALUES ('f', '6')"));
}
